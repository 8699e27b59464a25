// The pieces of the browser login that need no network: pasted input, the callback page, the
// result queue and the query helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "auth/oauth.h"
#include "auth/url.h"

namespace orvex::auth {
namespace {

TEST(ParseOAuthCallbackInputTest, Table) {
  const std::string state = "st8";
  struct Case {
    std::string input;
    std::string code;   // expected code, when `error` is empty
    std::string error;  // expected message
  };
  const std::vector<Case> cases = {
      {"", "", "callback URL or code is required"},
      {" \t\r\n ", "", "callback URL or code is required"},
      {"abc123", "abc123", ""},
      {"  abc123 \r", "abc123", ""},
      {"code with spaces", "code with spaces", ""},  // a bare code is used unchanged
      {"http://127.0.0.1:5555/callback?code=abc&state=st8", "abc", ""},
      {"http://127.0.0.1:5555/callback?state=st8&code=a%2Fb+c", "a/b c", ""},
      {"http://127.0.0.1:5555/callback?code=abc", "abc", ""},         // no state: accepted
      {"http://127.0.0.1:5555/callback?code=abc&state=", "abc", ""},  // empty state: accepted
      {"http://127.0.0.1:5555/callback?code=abc&state=st8#frag", "abc", ""},
      {"http://127.0.0.1:5555/callback?code=abc&state=other", "",
       "callback URL state does not match this login attempt"},
      {"http://127.0.0.1:5555/callback?state=st8", "", "callback URL is missing code"},
      {"http://127.0.0.1:5555/callback?code=&state=st8", "", "callback URL is missing code"},
      {"http://127.0.0.1:5555/callback?error=access_denied&code=abc&state=st8", "",
       "OAuth error: access_denied"},
      {"http://127.0.0.1:5555/callback?error=access+denied%21", "", "OAuth error: access denied!"},
      {"://127.0.0.1/callback?code=abc", "", "invalid callback URL"},
      {"1http://127.0.0.1/callback?code=abc", "", "invalid callback URL"},
      {"http://127.0.0.1:port/callback?code=abc", "", "invalid callback URL"},
      {"http://bad host/callback?code=abc", "", "invalid callback URL"},
      {"http://127.0.0.1/call\x01"
       "back?code=abc",
       "", "invalid callback URL"},
  };
  for (const Case& c : cases) {
    auto got = parseOAuthCallbackInput(c.input, state);
    // An empty `error` marks a row that must succeed, so a row expecting a failure has to name its
    // message.
    if (c.error.empty()) {
      ASSERT_TRUE(got) << c.input << ": " << got.error().message();
      EXPECT_EQ(*got, c.code) << c.input;
    } else {
      ASSERT_FALSE(got) << c.input << " gave " << *got;
      EXPECT_EQ(got.error().message(), c.error) << c.input;
    }
  }
}

TEST(CallbackPageTest, InsertsTitleAndMessageAsText) {
  // The title lands in two places, `<title>` and `<h1>`, and both are checked, since escaping one
  // says nothing about the other.
  std::string page = callbackPage("Login <failed>", "<script>alert('x&y')</script>", true);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&amp;y&#39;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("<title>Orvex — Login &lt;failed&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Login &lt;failed&gt;</h1>"), std::string::npos);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("charset=\"utf-8\""), std::string::npos);
}

TEST(CallbackPageTest, HeadingColourFollowsOutcome) {
  // Each outcome is checked for its own colour and for the absence of the other's, so a page
  // holding both would fail.
  EXPECT_NE(callbackPage("t", "m", true).find("#ef4444"), std::string::npos);
  EXPECT_EQ(callbackPage("t", "m", true).find("#06B6D4"), std::string::npos);
  EXPECT_NE(callbackPage("t", "m", false).find("#06B6D4"), std::string::npos);
  EXPECT_EQ(callbackPage("t", "m", false).find("#ef4444"), std::string::npos);
}

TEST(OAuthResultQueueTest, FirstOfferWinsAndLaterOnesAreDroppedWithoutWaiting) {
  OAuthResultQueue queue;
  sendOAuthResult(queue, oauthResult{"first", std::nullopt});
  sendOAuthResult(queue, oauthResult{"", Error("OAuth state mismatch")});
  // Asks the queue directly because `offer` tells whether the result got in. The call comes back
  // with false while `first` is still waiting to be taken; a queue that blocked when full would
  // hang the test here.
  EXPECT_FALSE(queue.offer(oauthResult{"third", std::nullopt}));
  oauthResult result = queue.take();
  EXPECT_EQ(result.code, "first");
  EXPECT_FALSE(result.err);
  // Even after the first was taken, a late result does not get in.
  EXPECT_FALSE(queue.offer(oauthResult{"late", std::nullopt}));
  EXPECT_TRUE(queue.waitSettled(std::chrono::milliseconds(0)));
}

TEST(OAuthResultQueueTest, ConcurrentProducersYieldExactlyOneResult) {
  OAuthResultQueue queue;
  std::atomic<int> accepted{0};
  std::vector<std::thread> producers;
  for (int i = 0; i < 8; ++i) {
    // `i` is copied, as the loop changes it while the threads run; the queue and the counter are
    // shared by reference.
    producers.emplace_back([&, i] {
      if (queue.offer(oauthResult{std::to_string(i), std::nullopt})) ++accepted;
    });
  }
  // Taken while producers may still be running, so it waits for the first offer. `accepted` is
  // read after the joins, when no thread can raise it any more.
  oauthResult result = queue.take();
  for (auto& producer : producers) producer.join();
  EXPECT_EQ(accepted.load(), 1);
  EXPECT_FALSE(result.code.empty());
}

TEST(OAuthResultQueueTest, FinishStopsFurtherPrinting) {
  OAuthResultQueue queue;
  // Nothing has been offered yet, so the wait runs out and reports false. `finish` below settles
  // the queue without a result, after which the same question is answered true at once and the
  // printing function is no longer called.
  EXPECT_FALSE(queue.waitSettled(std::chrono::milliseconds(1)));
  int printed = 0;
  EXPECT_TRUE(queue.printWhileWaiting([&] { ++printed; }));
  queue.finish();
  EXPECT_FALSE(queue.printWhileWaiting([&] { ++printed; }));
  EXPECT_EQ(printed, 1);
  EXPECT_TRUE(queue.waitSettled(std::chrono::milliseconds(0)));
}

TEST(QueryTest, EncodeSortsKeysAndEscapesLikeAForm) {
  // The keys go in as state, redirect_uri, client_id and come out sorted. `&` and `=` inside a
  // value become %26 and %3D so they can't split the pair, a space becomes `+`, and `~._-` stay as
  // they are.
  EXPECT_EQ(encodeQuery({{"state", "a b"},
                         {"redirect_uri", "http://127.0.0.1:1/callback"},
                         {"client_id", "x&y=z~._-"}}),
            "client_id=x%26y%3Dz~._-&redirect_uri=http%3A%2F%2F127.0.0.1%3A1%2Fcallback&"
            "state=a+b");
}

TEST(QueryTest, ParseKeepsOrderDecodesAndDropsMalformedPairs) {
  // Of the nine pieces between the `&` signs four are missing from the result or keep no text: the
  // empty one, `bad=%zz` with its broken escape and `c;d=2` with its semicolon are dropped, while
  // `flag` stays with an empty value. The second `a` keeps its own place after `b`.
  QueryParams params = parseQuery("a=1&&b=x+y%21&bad=%zz&c;d=2&a=3&flag&e=%E2%9C%93");
  QueryParams want = {{"a", "1"}, {"b", "x y!"}, {"a", "3"}, {"flag", ""}, {"e", "✓"}};
  EXPECT_EQ(params, want);
  EXPECT_EQ(firstValue(params, "a"), "1");
  EXPECT_EQ(firstValue(params, "missing"), "");
  // A cut-off escape gives no value at all, not the part before it. With false as the second
  // argument `+` stays a plus sign, unlike in `parseQuery`, where it becomes a space.
  EXPECT_FALSE(percentDecode("%4", false));
  EXPECT_EQ(percentDecode("a+b%2B", false), "a+b+");
}

}  // namespace
}  // namespace orvex::auth
