#pragma once

// The export filter for the legacy binary spreadsheet format (.xls: BIFF8
// records in an OLE2 compound document), one sheet of number and text
// cells. Used as the report package's filter is: name the file, start()
// opens it, cells are written (type 2 number, type 3 text), storePage()
// ends the sheet, finish() completes and closes the file.
//
//     XlsFilter filter(path, "RESI01");
//     filter.start();
//     filter.writeText(0, 0, "资源编号");
//     filter.writeNumber(1, 4, 12.5);
//     filter.finish();
//
// The cells go straight into the file and their texts into a scratch file
// beside it, so memory does not grow with the rows. Rows and columns count
// from 0. Texts are GBK and stored as Unicode. An empty text or an empty
// or null value writes no cell. A file that is not finished (an error, or
// the filter destroyed first) is removed.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Variant.h"
#include "platform/report/XlsErrors.h"

namespace corvane::report {

enum class XlsCellType : int {
    Number = 2,
    Text = 3,
};

class XlsFilter {
public:
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxColumns = 256;
    // Characters (UTF-16 units) a cell holds; a longer text is cut there.
    static constexpr std::size_t kMaxTextLength = 32767;

    // fileName: a module path (GBK, either separator). sheetName: GBK; at
    // most 31 characters are kept, those a sheet name may not hold
    // (: \ / ? * [ ]) become "_", and an empty name becomes "Sheet1".
    explicit XlsFilter(std::string fileName, std::string_view sheetName = "Sheet1");
    ~XlsFilter();
    XlsFilter(const XlsFilter&) = delete;
    XlsFilter& operator=(const XlsFilter&) = delete;

    // Creates the file. Raises EXlsCreateError when it cannot.
    void start();

    // Raise EXlsLimitError, writing nothing, for a cell outside the
    // 65,536 rows and 256 columns of a sheet or a workbook that would
    // pass the 2 GB a compound document holds. A number that is not
    // finite is written as the error value #NUM!.
    void writeNumber(int row, int column, double value);
    void writeText(int row, int column, std::string_view text);
    // The filter's data-write call: a number (a numeric text is converted)
    // or a text; an empty or null value writes nothing.
    void writeData(int row, int column, XlsCellType type, const Variant& value);

    // Ends the sheet; finish() does it when it was not done.
    void storePage();
    // Writes the rest of the file and closes it.
    void finish();

    const std::string& fileName() const { return fileName_; }

private:
    struct Output;
    Output& output();
    void checkCell(int row, int column) const;
    void checkSize(std::uint64_t moreBytes) const;
    void complete(Output& out) const;
    static std::uint64_t endWorksheet(Output& out, std::uint64_t globalsBytes);

    std::string fileName_;
    std::u16string sheetName_;
    std::unique_ptr<Output> output_;
    bool finished_ = false;
};

}  // namespace corvane::report
