#pragma once

// The one form in which a platform call reports failure: the system's error
// number, the path it concerned and the system's text for it, so that the
// cause of a failure can reach the run's error text unchanged.

#include <string>
#include <utility>
#include <variant>

namespace os {

struct Error {
    int code = 0;     // errno here, GetLastError() on Windows; 0 when no system call failed
    std::string path; // the path concerned (may be empty)
    std::string text; // the system's reason

    // "path: text", or the text alone when no path is known.
    std::string Describe() const { return path.empty() ? text : path + ": " + text; }
};

// The error for the system's error number code on path (see LastError in
// posix/last_error.h and win/last_error.h for the number of the last call).
Error SystemError(int code, std::string path);

// Success, or the error that stopped a call.
class Status {
public:
    Status() = default;
    Status(Error error) : fError(std::move(error)), fFailed(true) {} // NOLINT: a failure converts implicitly

    bool ok() const { return !fFailed; }
    explicit operator bool() const { return ok(); }
    // Meaningful only when !ok().
    const Error& error() const { return fError; }

private:
    Error fError;
    bool fFailed = false;
};

// A value, or the error that kept it from being made.
template <class T> class Result {
public:
    Result(T value) : fValue(std::in_place_index<0>, std::move(value)) {} // NOLINT
    Result(Error error) : fValue(std::in_place_index<1>, std::move(error)) {} // NOLINT

    bool ok() const { return fValue.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(fValue); }
    T&& value() && { return std::get<0>(std::move(fValue)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(fValue); }
    Status status() const { return ok() ? Status() : Status(error()); }

private:
    std::variant<T, Error> fValue;
};

} // namespace os
