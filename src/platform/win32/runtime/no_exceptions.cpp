// Linked only into the release programs, which are built without exception
// support: nothing in them throws. The library's own bounds checks of
// std::string_view (substr, compare) are the one way in which a throw could
// still be reached; in a correct program they never fail. Defined here, a
// failed check ends the program at once, and the linker brings in none of
// the C++ runtime's exception machinery (throw and catch support, the
// verbose terminate handler and its demangler, the unwinder, thread-local
// storage for exceptions, std::string for the exception texts).

#include <cstdlib>

namespace std {

[[noreturn]] void __throw_out_of_range_fmt(const char *, ...) { std::abort(); }

}  // namespace std
