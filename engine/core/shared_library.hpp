#pragma once

#include <string>

namespace hc {

// A system library opened when first needed instead of linked, so that runs which never use it do
// not map it and everything under it. It is kept open for the rest of the run: handles and global
// state made through it outlive any one user.
class SharedLibrary {
  public:
    explicit SharedLibrary(const char* name);

    // Points `f` at the library's `symbol`. The first failure (the library not opened, a symbol
    // missing) is kept in error(), and every later bind fails too, so a caller binds all it needs
    // in a row and looks once.
    template <typename F>
    bool bind(F& f, const char* symbol) {
        f = reinterpret_cast<F>(find(symbol));
        return f != nullptr;
    }

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    void* find(const char* symbol);

    std::string name_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace hc
