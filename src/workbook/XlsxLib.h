#pragma once
// libxlsxwriter, reached through a table of its functions. The library is
// loaded at run time into a symbol scope of its own: it calls the system's
// minizip, and QuaZip (linked into this program to read workbooks) exports
// its own, changed copy of minizip under the same names. Linked the ordinary
// way, libxlsxwriter's zip calls would land in QuaZip's copy and crash; loaded
// with RTLD_DEEPBIND, it and its minizip bind to each other first.

#include <QString>

#include <xlsxwriter.h>

namespace XlsxLib {

struct Api {
#define QUILLET_XLSX_FUNCTIONS(X)                                                          \
    X(workbook_new_opt) X(workbook_add_worksheet) X(workbook_add_format)                    \
    X(workbook_validate_sheet_name) X(workbook_close) X(worksheet_write_string)             \
    X(worksheet_write_datetime) X(worksheet_write_blank) X(worksheet_merge_range)           \
    X(worksheet_set_column_pixels) X(format_set_font_name) X(format_set_font_size)          \
    X(format_set_font_color) X(format_set_bold) X(format_set_bg_color) X(format_set_pattern) \
    X(format_set_num_format) X(format_set_align) X(lxw_strerror)
#define QUILLET_XLSX_MEMBER(name) decltype(&::name) name = nullptr;
    QUILLET_XLSX_FUNCTIONS(QUILLET_XLSX_MEMBER)
#undef QUILLET_XLSX_MEMBER
};

// The library's functions, loaded on first use and kept for the process.
// Null when it cannot be loaded or would not be isolated, with the reason in
// error.
const Api* api(QString* error = nullptr);

// lxw_strerror's text for an error number.
QString errorText(const Api& x, lxw_error error);

}  // namespace XlsxLib
