// `orvex chat` in-process against a fake platform: the workspace it needs, what send and read
// send, and how messages are laid out.
#include <gtest/gtest.h>

#include "support/in_process.h"

namespace orvex::testsupport {
namespace {

using ChatCommandsTest = InProcessTest;

// Runs the chat commands against a platform whose answers are set up beforehand, then compares
// status, stdout and stderr. Most answers are registered together with the variables the request
// should carry, so those tests also describe what is sent. message and page build the reply to a
// read, with the cursor and the hasMore flag chosen by the test. The platform, the environment and
// the terminal switch belong to the fixture and must be set before run.
sys::Json message(int seq, const char* sender, const std::string& content) {
  // createdAt is no valid time and is printed as it stands, so the expected layout depends on
  // neither clock nor time zone.
  return {{"seq", seq},       {"messageId", "m" + std::to_string(seq)},
          {"senderId", "u1"}, {"senderName", sender},
          {"channel", ""},    {"content", content},
          {"metadata", ""},   {"createdAt", "not a time"}};
}

// nextCursor is not derived from the messages, so a test can pair an empty list with any cursor.
sys::Json page(sys::Json messages, int nextCursor, bool hasMore) {
  return {{"chatRead",
           {{"messages", std::move(messages)}, {"nextCursor", nextCursor}, {"hasMore", hasMore}}}};
}

TEST_F(ChatCommandsTest, SendToTheWorkspaceOrAProjectChannel) {
  // Without --channel the variable is sent as null, not left out.
  platform->respondTo("sendChatMessage",
                      {{"ws", "team"}, {"channel", nullptr}, {"content", "Deploy is done!"}},
                      {{"chatSend", {{"seq", 42}, {"messageId", "m42"}}}});
  InProcessResult r = run({"chat", "send", "Deploy is done!", "-w", "team"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The line naming the workspace and its source goes to stderr, which keeps stdout to the result
  // alone.
  EXPECT_EQ(r.err, "  ▸ workspace=team  (workspace flag)\n");
  EXPECT_EQ(r.out, "  ✓ Message sent (seq: 42)\n");

  platform->respondTo("sendChatMessage",
                      {{"ws", "team"}, {"channel", "backend"}, {"content", "line one\nline two"}},
                      {{"chatSend", {{"seq", 7}, {"messageId", "m7"}}}});
  r = run({"chat", "send", "line one\nline two", "-w", "team", "--channel", "backend", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"seq\": 7,\n  \"messageId\": \"m7\"\n}\n");
}

TEST_F(ChatCommandsTest, AWorkspaceIsRequiredAfterTheKey) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"chat", "send", "hi"}, {"chat", "read"}}) {
    InProcessResult r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "  ▸ workspace=default\n  ✕ Workspace required — set in config or use --workspace\n");
  }
  // With both the key and the workspace missing, the key is reported, which fixes the order of the
  // two checks.
  env.vars.erase("ORVEX_API_KEY");
  InProcessResult r = run({"chat", "read"});
  EXPECT_EQ(r.err, "  ▸ workspace=default\n  ✕ Not authenticated. Run: orvex login\n");
  // Covers all three runs above: both checks fail before a request goes out.
  EXPECT_TRUE(platform->requests().empty());
}

TEST_F(ChatCommandsTest, ReadLaysMessagesOutAndSaysWhenThereIsMore) {
  // With no options given, the cursor is null and the limit is 50.
  platform->respondTo("readChat",
                      {{"ws", "team"}, {"channel", nullptr}, {"cursor", nullptr}, {"limit", 50}},
                      page({message(1, "Ada", "first"), message(2, "Bob", "two\nlines")}, 2, true));
  InProcessResult r = run({"chat", "read", "-w", "team"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the first line of a message is indented, so "lines" starts at the left edge. The 2 in the
  // last line is the nextCursor of the page.
  EXPECT_EQ(r.out,
            "\n"
            "  Ada  not a time\n"
            "  first\n"
            "\n"
            "  Bob  not a time\n"
            "  two\n"
            "lines\n"
            "\n"
            "  More messages available — use --cursor 2\n");

  // A cursor of 0 is no cursor; the limit goes as given, the platform decides.
  platform->respondTo("readChat",
                      {{"ws", "team"}, {"channel", "backend"}, {"cursor", nullptr}, {"limit", 500}},
                      page({message(3, "Ada", "x")}, 3, false));
  r = run(
      {"chat", "read", "-w", "team", "--channel", "backend", "--cursor", "0", "--limit", "500"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("More messages"), std::string::npos) << r.out;

  // An empty page prints just "No messages", even though hasMore is true here.
  platform->respondTo("readChat",
                      {{"ws", "team"}, {"channel", nullptr}, {"cursor", 9}, {"limit", 50}},
                      page(sys::Json::array(), 9, true));
  r = run({"chat", "read", "-w", "team", "--cursor", "9"});
  EXPECT_EQ(r.out, "  No messages\n");

  platform->respond("readChat", page({message(1, "Ada", "hi")}, 1, false));
  r = run({"chat", "read", "-w", "team", "--json"});
  sys::Json doc = sys::Json::parse(r.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  // The order counts as well: sorted keys would put hasMore first.
  EXPECT_EQ(keys, (std::vector<std::string>{"messages", "nextCursor", "hasMore"}));
}

// On a terminal, other people's messages cannot drive it: control characters show as text,
// while line breaks and tabs stay.
TEST_F(ChatCommandsTest, MessagesOnATerminalShowTheirControlCharacters) {
  terminal = true;
  platform->respond("readChat",
                    page({message(1, "Eve\x1b]0;owned\x07", "clear\x1b[2J\tnow\nbye")}, 1, false));
  InProcessResult r = run({"chat", "read", "-w", "team"});
  ASSERT_EQ(r.status, 0) << r.err;
  // ESC and BEL come out as the visible text \x1b and \x07, in the sender's name as well as in the
  // content, while the tab and the line break pass through.
  EXPECT_EQ(r.out, "\n  Eve\\x1b]0;owned\\x07  not a time\n  clear\\x1b[2J\tnow\nbye\n\n");

  terminal = false;
  platform->respond("readChat", page({message(1, "Eve", "raw\x1b[2J")}, 1, false));
  r = run({"chat", "read", "-w", "team", "--json"});
  // JSON output carries the content unaltered: after parsing, the ESC is a real control character
  // again.
  EXPECT_EQ(sys::Json::parse(r.out)["messages"][0]["content"], "raw\x1b[2J");
}

}  // namespace
}  // namespace orvex::testsupport
