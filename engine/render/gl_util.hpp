#pragma once
// Small GL helpers shared by this module's .cpp files. Plain types only, so this header
// never pulls in the GL loader.
#include <string>

namespace hc::gl {

// Compiles and links a program from embedded sources. 0 and `error` (with the driver's
// log) when either stage or the link fails.
unsigned buildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error);

// Drains the GL error queue; returns a description of the first error, empty if none.
std::string takeError();

}  // namespace hc::gl
