#pragma once

// The worksheet substream, written straight into the output file as the
// cells come: the records before the cells, one record a cell, and the
// records after them. Only the used range is kept, for the Dimensions
// record that is patched in at the end.

#include <cstdint>

#include "platform/report/BufferedFile.h"

namespace corvane::report {

class WorksheetStream {
public:
    // Starts the worksheet at the current end of out.
    explicit WorksheetStream(BufferedFile& out);

    // Rows and columns are checked by the caller.
    void number(unsigned row, unsigned column, double value);
    void sharedString(unsigned row, unsigned column, std::uint32_t index);
    // A cell holding the error #NUM! (a number the format cannot hold).
    void numberError(unsigned row, unsigned column);

    // Writes the records after the cells; no cell may follow.
    void close();
    bool closed() const { return closed_; }
    // Bytes of the worksheet substream so far.
    std::uint64_t byteSize() const { return out_.size() - start_; }
    // Sets the Dimensions record to the used range.
    void writeDimensions();

private:
    void noteCell(unsigned row, unsigned column);

    BufferedFile& out_;
    std::uint64_t start_;
    std::uint64_t dimensionsAt_;
    bool closed_ = false;
    bool anyCell_ = false;
    unsigned firstRow_ = 0, lastRow_ = 0, firstColumn_ = 0, lastColumn_ = 0;
};

}  // namespace corvane::report
