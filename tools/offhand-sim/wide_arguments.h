// A Windows program's arguments as UTF-8, the form in which the tools take every path: the narrow
// arguments are in the code page and lose the letters it has none for.
#pragma once

#ifdef _WIN32
#include <string>
#include <vector>

namespace offhand_sim {

// The arguments after the program's name (wmain's), each as UTF-8.
std::vector<std::string> utf8Arguments(int argc, wchar_t** argv);

}  // namespace offhand_sim
#endif
