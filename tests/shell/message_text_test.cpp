/*
 * Checks three text helpers for server messages. SplitMessageLink takes a leading "url=" line off
 * a message into a link buffer, or puts the site there when there is no such line.
 * ExpandMessageBody turns line feeds into CR-LF within a bounded output. OpenableMessageLink lets
 * only web and mail addresses through. SplitOf and Expand wrap the first two with a guard byte
 * past each buffer, so an overrun shows as a failure, and the last test feeds SplitMessageLink's
 * link straight into OpenableMessageLink.
 */
#include "shell/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fallback link: every message without a "url=" line must come out with this text in its link
// buffer.
constexpr const char *kSite = "http://site.example/";

struct Split {
  std::string url, body;
  int own, cut;
};

// own and cut start at -1, so a call that leaves either one unwritten fails the checks. body
// points into buf, so it is copied into the Split before buf goes out of scope.
Split SplitOf(std::string text, std::size_t urlSize = kMessageUrlSize) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  // The call gets urlSize bytes; the last '#' of the urlSize + 1 bytes must survive it.
  std::vector<char> url(urlSize + 1, '#');  // one guard byte past the buffer
  int own = -1, cut = -1;
  const char *body = SplitMessageLink(buf.data(), kSite, url.data(), urlSize, &own, &cut);
  EXPECT_EQ('#', url[urlSize]) << "link overran its buffer";
  return Split{url.data(), body, own, cut};
}

// Uses the same guard as SplitOf: outSize bytes are handed over and the '#' past them is checked.
// *whole gets the call's result, 1 when the whole body fit.
std::string Expand(const std::string &body, std::size_t outSize, int *whole) {
  std::vector<char> out(outSize + 1, '#');
  *whole = ExpandMessageBody(body.c_str(), out.data(), outSize);
  EXPECT_EQ('#', out[outSize]) << "body overran its buffer";
  return out.data();
}

}  // namespace

TEST(MessageLink, SplitCases) {
  struct Case {
    const char *text, *url, *body;
    int own;
  } cases[] = {
      {"url=http://x.example/a\nfirst\nsecond", "http://x.example/a", "first\nsecond", 1},
      {"one line only", kSite, "one line only", 0},
      // Only the exact lower-case prefix names a link.
      {"URL=http://x.example/\nhello", kSite, "URL=http://x.example/\nhello", 0},
      {"Url=x\nhello", kSite, "Url=x\nhello", 0},
      // A link line without a line feed: all link, nothing to show.
      {"url=http://x.example/", "http://x.example/", "", 1},
      {"url=\nbody", "", "body", 1},
      {"url=http://x.example/\r\nbody", "http://x.example/", "body", 1},
      {"", kSite, "", 0},
      {"url", kSite, "url", 0},
  };
  // cut stays 0 in every case here, because none of the links reaches kMessageUrlSize - 1 bytes.
  for (const Case &c : cases) {
    const Split s = SplitOf(c.text);
    EXPECT_EQ(c.url, s.url) << c.text;
    EXPECT_EQ(c.body, s.body) << c.text;
    EXPECT_EQ(c.own, s.own) << c.text;
    EXPECT_EQ(0, s.cut) << c.text;
  }
}

// A 3000-byte link keeps only its first kMessageUrlSize - 1 bytes plus the terminator and sets cut
// to 1, yet the body after its line feed is still found.
TEST(MessageLink, LongLinkIsCutToItsBuffer) {
  const std::string target(3000, 'a');
  const Split s = SplitOf("url=" + target + "\nbody");
  EXPECT_EQ(kMessageUrlSize - 1, s.url.size());
  EXPECT_EQ(target.substr(0, kMessageUrlSize - 1), s.url);
  EXPECT_EQ("body", s.body);
  EXPECT_EQ(1, s.cut);
  // Exactly 1023 bytes still fit whole.
  EXPECT_EQ(0, SplitOf("url=" + std::string(kMessageUrlSize - 1, 'b')).cut);
}

// Null text is taken as an empty message: there is no link line, so own is 0 and the site becomes
// the link.
TEST(MessageLink, NullTextGivesTheSiteAndAnEmptyBody) {
  char url[32];
  int own = -1;
  const char *body = SplitMessageLink(nullptr, kSite, url, sizeof url, &own);
  EXPECT_STREQ("", body);
  EXPECT_STREQ(kSite, url);
  EXPECT_EQ(0, own);
}

// Each \n grows by one byte to \r\n. A \r already in front of it is not merged, so "\r\n" becomes
// "\r\r\n".
TEST(MessageBody, LineFeedsBecomeLineBreaks) {
  struct Case {
    const char *body, *expect;
  } cases[] = {
      {"first\nsecond", "first\r\nsecond"},
      {"\n\n", "\r\n\r\n"},
      {"no breaks", "no breaks"},
      {"", ""},
      // Returns already there are left alone.
      {"a\r\nb", "a\r\r\nb"},
  };
  for (const Case &c : cases) {
    int whole = -1;
    EXPECT_EQ(c.expect, Expand(c.body, kMessageBodySize, &whole)) << c.body;
    EXPECT_EQ(1, whole) << c.body;
  }
}

TEST(MessageBody, TooLongIsCutWithinTheBuffer) {
  int whole = -1;
  // Plain text: cut to the buffer less its terminator.
  const std::string plain(20000, 'x');
  EXPECT_EQ(kMessageBodySize - 1, Expand(plain, kMessageBodySize, &whole).size());
  EXPECT_EQ(0, whole);

  // Only line feeds: each doubles; the last pair that fits is kept whole.
  const std::string feeds(kMessageBodySize, '\n');
  // kMessageBodySize line feeds would need twice that many bytes. The buffer holds an odd count,
  // kMessageBodySize - 1 characters, so only (kMessageBodySize - 2) / 2 whole pairs fit and the
  // output ends on \n.
  const std::string out = Expand(feeds, kMessageBodySize, &whole);
  EXPECT_EQ(0, whole);
  EXPECT_EQ(kMessageBodySize - 2, out.size());
  EXPECT_EQ('\n', out.back());

  // A line break that would end one byte short is dropped, not halved.
  EXPECT_EQ("ab", Expand("ab\n", 4, &whole));
  EXPECT_EQ(0, whole);
  // With 5 bytes, "ab" plus "\r\n" takes 4 and the terminator takes the fifth. With 4 bytes there
  // was room for only one byte of the pair.
  EXPECT_EQ("ab\r\n", Expand("ab\n", 5, &whole));
  EXPECT_EQ(1, whole);

  // Exactly full: 10239 characters fit.
  EXPECT_EQ(kMessageBodySize - 1, Expand(std::string(kMessageBodySize - 1, 'y'), kMessageBodySize, &whole).size());
  EXPECT_EQ(1, whole);
}

TEST(MessageLink, OnlyWebAndMailAddressesAreOpened) {
  const struct {
    const char *link;
    const char *opened;  // nullptr: refused
  } cases[] = {
      {"http://www.ravelo.example/news", "http://www.ravelo.example/news"},
      {"https://x.example/a?b=c", "https://x.example/a?b=c"},
      {"mailto:support@ravelo.example", "mailto:support@ravelo.example"},
      {"HTTP://X.EXAMPLE/", "HTTP://X.EXAMPLE/"},
      {"hTtPs://x.example/", "hTtPs://x.example/"},
      {"MailTo:a@b.example", "MailTo:a@b.example"},
      // Blanks before the address are passed over, not handed on.
      {"   http://x.example/", "http://x.example/"},
      {"\t http://x.example/", "http://x.example/"},
      // A scheme and nothing after it.
      {"http://", nullptr},
      {"mailto:", nullptr},
      {"  https://", nullptr},
      // Everything else the shell would open.
      {"", nullptr},
      {"   ", nullptr},
      {"file:///C:/Windows/system32/calc.exe", nullptr},
      {"FILE://server/share/x.exe", nullptr},
      {"C:\\Windows\\system32\\calc.exe", nullptr},
      {"c:/tools/setup.bat", nullptr},
      {"\\\\server\\share\\run.exe", nullptr},
      {"//server/share/run.exe", nullptr},
      {"calc.exe", nullptr},
      {"notes.txt", nullptr},
      {"www.ravelo.example", nullptr},
      {"javascript:alert(1)", nullptr},
      {"ftp://x.example/", nullptr},
      {"http:/x.example/", nullptr},
      {"http:\\\\server\\share", nullptr},
      {"httpx://x.example/", nullptr},
      {"shell:startup", nullptr},
      {"-http://x.example/", nullptr},
      // A control character anywhere: refused whole.
      {"http://x.example/\r\nC:\\calc.exe", nullptr},
      {"http://x.example/\x01", nullptr},
      {"http://x.example/\x7f", nullptr},
  };
  // Refused cases must give nullptr. Accepted ones must give text equal to the address without its
  // leading blanks.
  for (const auto &c : cases) {
    const char *got = OpenableMessageLink(c.link);
    if (!c.opened) {
      EXPECT_EQ(nullptr, got) << '"' << c.link << '"';
    } else {
      ASSERT_NE(nullptr, got) << '"' << c.link << '"';
      EXPECT_STREQ(c.opened, got);
    }
  }
  // A null link is refused as well.
  EXPECT_EQ(nullptr, OpenableMessageLink(nullptr));
}

// Both kinds of SplitMessageLink result must pass: a link line ended by \r\n loses its \r, and the
// fallback kSite is itself an http address.
TEST(MessageLink, TheProductSiteAndALinkLineStayOpenable) {
  char text[] = "url=https://x.example/renew\r\nbody";
  char url[kMessageUrlSize];
  SplitMessageLink(text, kSite, url, sizeof url);
  EXPECT_STREQ("https://x.example/renew", OpenableMessageLink(url));
  char plain[] = "no link";
  SplitMessageLink(plain, kSite, url, sizeof url);
  EXPECT_STREQ(kSite, OpenableMessageLink(url));
}
