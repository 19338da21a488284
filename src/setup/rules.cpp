/*
 * Turns the dialog's typed number and password into verdicts and display text. CrunchPhoneNumber
 * keeps only the digits, in a module buffer. MakePhoneNumberPretty formats those digits into a
 * second buffer. NumberVerdict and PasswordVerdict judge the input, and MessageOfVerdict maps a
 * failing verdict to its caption, text and field. Each returned pointer into g_crunched or
 * g_pretty stays valid only until the next call that refills that buffer.
 */
#include "setup/rules.h"

#include <cstring>

namespace nuvsetup {

namespace {

char g_crunched[kRulesTextMax];
char g_pretty[kPrettySize];

size_t BoundedLen(const char *text, size_t max) {
  if (!text) return 0;
  size_t n = 0;
  while (n < max && text[n] != '\0') ++n;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsPasswordChar(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != ':'; }

// Indexed by verdict minus kVerdictNumber, so the rows must stay in the order of the verdict
// constants.
constexpr VerdictMessage kMessages[] = {
    {2050, 2051, kIdcNumber},    // kVerdictNumber
    {2052, 2053, kIdcPassword},  // kVerdictPasswordLength
    {2056, 2057, kIdcPassword},  // kVerdictPasswordChar
    {2054, 2055, kIdcPassword},  // kVerdictPasswordMismatch
};

}  // namespace

const VerdictMessage *MessageOfVerdict(int verdict) {
  // Any verdict outside the failure range, a pass included, yields null, which callers treat as
  // nothing to report.
  if (verdict < kVerdictNumber || verdict > kVerdictPasswordMismatch) return nullptr;
  return &kMessages[verdict - kVerdictNumber];
}

const char *CrunchPhoneNumber(const char *text) {
  // Read from a copy: text may be this very buffer.
  char input[kRulesTextMax];
  const size_t len = BoundedLen(text, sizeof input - 1);
  if (len) std::memcpy(input, text, len);
  input[len] = '\0';
  // Zeroing the whole buffer terminates the result: at most len digits are kept, and len is below
  // kRulesTextMax.
  std::memset(g_crunched, 0, sizeof g_crunched);
  size_t out = 0;
  for (size_t i = 0; i < len; ++i)
    if (IsDigit(input[i])) g_crunched[out++] = input[i];
  return g_crunched;
}

const char *MakePhoneNumberPretty(const char *text) {
  const char *digits = CrunchPhoneNumber(text);
  const size_t count = std::strlen(digits);
  std::memset(g_pretty, 0, sizeof g_pretty);
  // "(%.3s) %.3s-%.4s" and "%.3s-%.4s", put together by hand: the module
  // carries no formatter of its own.
  char *out = g_pretty;
  // Ten digits, for example 0123456789, become "(012) 345-6789". Seven digits, 3456789, become
  // "345-6789".
  if (count == 10) {
    *out++ = '(';
    std::memcpy(out, digits, 3);
    out += 3;
    *out++ = ')';
    *out++ = ' ';
    digits += 3;
  }
  if (count == 10 || count == 7) {
    std::memcpy(out, digits, 3);
    out[3] = '-';
    std::memcpy(out + 4, digits + 3, 4);
    return g_pretty;
  }
  // Any other digit count hands back the caller's text untouched, not the crunched digits.
  return text;
}

int NumberVerdict(const char *number) {
  // Only the digits count, so "(012) 345-6789" passes as well as "0123456789".
  return std::strlen(CrunchPhoneNumber(number)) == 10 ? kVerdictOk : kVerdictNumber;
}

int PasswordVerdict(const char *password, const char *confirm) {
  // One byte past the longest password is enough to judge the length.
  const size_t len = BoundedLen(password, kPasswordMaxLength + 1);
  if (len < static_cast<size_t>(kPasswordMinLength) || len > static_cast<size_t>(kPasswordMaxLength))
    return kVerdictPasswordLength;
  for (size_t i = 0; i < len; ++i)
    if (!IsPasswordChar(static_cast<unsigned char>(password[i]))) return kVerdictPasswordChar;
  // With no confirmation the match check is skipped.
  if (!confirm) return kVerdictOk;
  const size_t confirmLen = BoundedLen(confirm, kRulesTextMax);
  if (confirmLen != len || std::memcmp(password, confirm, len) != 0) return kVerdictPasswordMismatch;
  return kVerdictOk;
}

}  // namespace nuvsetup
