/*
 * Parses the server's message text for the message window. SplitMessageLink peels an optional
 * "url=" first line off the text in place, copying the link into a bounded buffer.
 * ExpandMessageBody turns the body that SplitMessageLink returns into carriage-return and
 * line-feed text, and OpenableMessageLink screens the link before the shell gets it. CopyCut
 * bounds every link copy and reports truncation, and HasScheme compares a scheme prefix in any
 * case.
 */
#include "shell/message_text.h"

#include <cstring>
#include <initializer_list>

namespace {

// Copies at most n bytes of text into out (cut to outSize - 1); returns 1
// when it had to cut.
int CopyCut(const char *text, std::size_t n, char *out, std::size_t outSize) {
  // With no room at all nothing is written, and any nonempty text counts as cut.
  if (!out || outSize == 0) return n != 0;
  const std::size_t keep = n < outSize - 1 ? n : outSize - 1;
  if (keep) std::memcpy(out, text, keep);
  out[keep] = '\0';
  return keep < n;
}

// text begins with scheme (lower case) in any case.
bool HasScheme(const char *text, const char *scheme) {
  for (; *scheme; ++text, ++scheme) {
    // Only A to Z are lowered, so scheme must already be lower case; a text shorter than scheme
    // stops at its terminator, which never equals a scheme character.
    const char c = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (c != *scheme) return false;
  }
  return true;
}

}  // namespace

char *SplitMessageLink(char *text, const char *defaultUrl, char *url, std::size_t urlSize,
                       int *ownLink, int *cut) {
  // A writable static, so a null text still yields a non-null body.
  static char empty[1] = "";
  int own = 0, shortened = 0;
  char *body = text ? text : empty;
  if (text && std::strncmp(text, "url=", 4) == 0) {
    own = 1;
    char *link = text + 4;
    char *feed = std::strchr(link, '\n');
    std::size_t n = feed ? static_cast<std::size_t>(feed - link) : std::strlen(link);
    // A server that ends its lines in "\r\n" must not leave the return in the target.
    if (n && link[n - 1] == '\r') --n;
    shortened = CopyCut(link, n, url, urlSize);
    if (feed) {
      *feed = '\0';
      body = feed + 1;
    } else {
      body = link + std::strlen(link);
    }
  } else {
    const char *site = defaultUrl ? defaultUrl : "";
    shortened = CopyCut(site, std::strlen(site), url, urlSize);
  }
  if (ownLink) *ownLink = own;
  if (cut) *cut = shortened;
  return body;
}

int ExpandMessageBody(const char *body, char *out, std::size_t outSize) {
  if (!out || outSize == 0) return !body || !*body;
  std::size_t at = 0;
  if (body) {
    for (const char *p = body; *p; ++p) {
      const std::size_t need = *p == '\n' ? 2 : 1;
      // With outSize 4 (3 usable bytes), "a\nb" needs 1+2+1 = 4 > 3 and is cut to "a"; "ab\n" is
      // cut to "ab" rather than splitting the break.
      if (at + need > outSize - 1) {
        out[at] = '\0';
        return 0;
      }
      if (*p == '\n') out[at++] = '\r';
      out[at++] = *p;
    }
  }
  out[at] = '\0';
  return 1;
}

const char *OpenableMessageLink(const char *link) {
  if (!link) return nullptr;
  while (*link == ' ' || *link == '\t') ++link;
  for (const char *p = link; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return nullptr;
  for (const char *scheme : {"http://", "https://", "mailto:"}) {
    if (!HasScheme(link, scheme)) continue;
    std::size_t n = 0;
    while (scheme[n]) ++n;
    // A bare scheme such as "mailto:" with nothing after it is refused.
    return link[n] ? link : nullptr;
  }
  return nullptr;
}
