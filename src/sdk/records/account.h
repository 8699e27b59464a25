// The records of one area: The signed-in account and its bill. See sdk/records/record.h for how
// records map to JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/records/record.h"

namespace orvex::sdk {

// The signed-in user.
struct AccountStatus {
  sys::InlineString ID;
  sys::InlineString Email;
  sys::InlineString DisplayName;
  sys::InlineString Username;
  sys::InlineString GitHubUsername;  // empty when no GitHub account is linked
  bool HasGitHubOAuth = false;
  // Separate from HasGitHubOAuth: either can be true without the other. An absent or null key
  // leaves both false.
  bool HasGitHubApp = false;
  sys::InlineString DefaultWorkspace;
  sys::InlineString SubscriptionTier;
  std::vector<std::string> GitHubScopes;
};
// The parameter is unnamed because it only selects the overload by record type; no value is read
// from it. The tuple holds keys and member pointers, so one list serves every instance, for
// decoding as well as writing.
inline auto fieldsOf(const AccountStatus&) {
  return std::tuple{
      field("id", &AccountStatus::ID),
      field("email", &AccountStatus::Email),
      field("displayName", &AccountStatus::DisplayName),
      field("username", &AccountStatus::Username),
      field("githubUsername", &AccountStatus::GitHubUsername),
      field("hasGitHubOAuth", &AccountStatus::HasGitHubOAuth),
      field("hasGitHubApp", &AccountStatus::HasGitHubApp),
      field("defaultWorkspace", &AccountStatus::DefaultWorkspace),
      field("subscriptionTier", &AccountStatus::SubscriptionTier),
      field("githubScopes", &AccountStatus::GitHubScopes),
  };
}
// Expands to five function declarations. The macro leaves off the last semicolon, so the one here
// is required.
ORVEX_SDK_JSON(AccountStatus);

// One billed resource.
struct UsageLineItem {
  // Text, like the unit price, so the platform's decimals are kept as sent and never rounded
  // through a double.
  sys::InlineString Quantity;
  sys::InlineString UnitPrice;
  sys::InlineString Unit;
  // Whole cents: 1234 stands for 12.34.
  std::int64_t TotalCents = 0;
};
inline auto fieldsOf(const UsageLineItem&) {
  return std::tuple{
      field("quantity", &UsageLineItem::Quantity),
      field("unitPrice", &UsageLineItem::UnitPrice),
      field("unit", &UsageLineItem::Unit),
      field("totalCents", &UsageLineItem::TotalCents),
  };
}
ORVEX_SDK_JSON(UsageLineItem);

// The current billing period of one workspace; money in integer cents.
struct UsageBillBreakdown {
  // Held by value, so UsageLineItem must be defined above. An item the platform does not send
  // keeps its defaults and is still written, as an object with three empty texts and totalCents 0.
  UsageLineItem Memory;
  UsageLineItem CPU;
  UsageLineItem Egress;
  // Text, unlike the Cents members beside it, so it cannot be added to them without being parsed
  // first.
  sys::InlineString Subtotal;
  std::int64_t IncludedUsageCents = 0;
  std::int64_t PlanFeeCents = 0;
  std::int64_t CurrentBillCents = 0;
  sys::InlineString PeriodStart;
  sys::InlineString PeriodEnd;
};
inline auto fieldsOf(const UsageBillBreakdown&) {
  return std::tuple{
      field("memory", &UsageBillBreakdown::Memory),
      field("cpu", &UsageBillBreakdown::CPU),
      field("egress", &UsageBillBreakdown::Egress),
      field("subtotal", &UsageBillBreakdown::Subtotal),
      field("includedUsageCents", &UsageBillBreakdown::IncludedUsageCents),
      field("planFeeCents", &UsageBillBreakdown::PlanFeeCents),
      field("currentBillCents", &UsageBillBreakdown::CurrentBillCents),
      field("periodStart", &UsageBillBreakdown::PeriodStart),
      field("periodEnd", &UsageBillBreakdown::PeriodEnd),
  };
}
ORVEX_SDK_JSON(UsageBillBreakdown);

}  // namespace orvex::sdk
