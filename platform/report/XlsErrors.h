#pragma once

// The errors of the spreadsheet writer. EXlsCreateError: the file (or its
// scratch file) cannot be created; EXlsLimitError: a cell or the file
// beyond what the format holds; EXlsError itself: a write that failed or a
// call out of order.

#include "platform/core/Exceptions.h"

namespace corvane::report {

class EXlsError : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EXlsError"; }
};

class EXlsCreateError : public EXlsError {
public:
    using EXlsError::EXlsError;
    const char* className() const override { return "EXlsCreateError"; }
};

class EXlsLimitError : public EXlsError {
public:
    using EXlsError::EXlsError;
    const char* className() const override { return "EXlsLimitError"; }
};

}  // namespace corvane::report
