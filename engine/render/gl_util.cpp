/*
 * Turns vertex and fragment source text into a linked GL program and reports GL errors as strings.
 * buildProgram compiles each stage through compile, which fetches the driver's log with shaderLog
 * on failure, then links the two. Each failure path deletes the GL objects made so far and returns
 * 0. The calls need a current GL context.
 */
#include "engine/render/gl_util.hpp"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace hc::gl {

namespace {
std::string shaderLog(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // At least one zero-filled byte is allocated, so a driver with no log still yields a valid
    // empty string.
    std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
    return buf.data();
}

GLuint compile(GLenum stage, const char* source, std::string& error) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = shaderLog(s);
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

unsigned buildProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                      std::string& error) {
    std::string detail;
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, detail);
    if (!vs) {
        error = std::string("shader '") + name + "' vertex stage: " + detail;
        return 0;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, detail);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string("shader '") + name + "' fragment stage: " + detail;
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only flags it; GL frees it once the program goes, so the caller
    // has just the program to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> buf(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, static_cast<GLsizei>(buf.size()), nullptr, buf.data());
        glDeleteProgram(p);
        error = std::string("shader '") + name + "' link: " + buf.data();
        return 0;
    }
    return p;
}

std::string takeError() {
    std::string first;
    // Each glGetError call returns and clears one flag, so looping keeps old errors from being
    // blamed on later calls.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        if (first.empty())
            first = "GL error 0x" + [](GLenum v) {
                char b[16];
                std::snprintf(b, sizeof b, "%04x", v);
                return std::string(b);
            }(e);
    return first;
}

}  // namespace hc::gl
