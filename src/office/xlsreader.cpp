/*
 * Reads the first sheet of an old-format Excel workbook through FreeXL into headers and rows of
 * QVariants. The first row becomes the headers; later rows are kept if they hold a value, each
 * with its row number in the file. Callers find a field's position with column and use it as the
 * index into each row.
 */
#include "xlsreader.h"

#include <freexl.h>

#include <cmath>

namespace {

QVariant cellValue(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QVariant(static_cast<qlonglong>(cell.value.int_value));
    case FREEXL_CELL_DOUBLE: {
        // Below 9.0e15 a double holds whole numbers exactly, so nothing is lost: 350000000000000.0
        // becomes that integer, while 2.5 stays a double.
        const double d = cell.value.double_value;
        // Serial numbers typed as numbers must not come back as 3.5e+14.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QVariant(static_cast<qlonglong>(d));
        return QVariant(d);
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // FreeXL gives dates and times as text too. fromUtf8 copies it, so the value outlives the
        // workbook.
        return QVariant(QString::fromUtf8(cell.value.text_value));
    default:
        return QVariant();
    }
}

// Closes the workbook however reading ends.
struct Workbook {
    // Null until freexl_open sets it. A copy of this struct would close the same handle twice.
    const void* handle = nullptr;
    ~Workbook()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

int XlsSheet::column(const QString& header) const
{
    // The sheet's headers are trimmed, the sought name is not; of equal headers the first wins.
    for (int i = 0; i < headers.size(); ++i)
        if (headers[i].trimmed().compare(header, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool readFirstXlsSheet(const QString& path, XlsSheet& sheet, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, why);
        return false;
    };
    Workbook book;
    if (freexl_open(path.toLocal8Bit().constData(), &book.handle) != FREEXL_OK)
        return fail(QStringLiteral("not an Excel workbook, or missing"));
    // The size and cell calls below work on the selected sheet, so this must come first.
    if (freexl_select_active_worksheet(book.handle, 0) != FREEXL_OK)
        return fail(QStringLiteral("the workbook has no sheet"));
    const char* name = nullptr;
    if (freexl_get_worksheet_name(book.handle, 0, &name) == FREEXL_OK && name)
        sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
        return fail(QStringLiteral("the sheet cannot be measured"));

    // A reused sheet starts empty. If a cell fails later, the rows read so far remain, so the
    // contents count only when the result is true.
    sheet.headers.clear();
    sheet.rows.clear();
    sheet.rowNumbers.clear();
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList values;
        bool any = false;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle, r, c, &cell) != FREEXL_OK)
                return fail(QStringLiteral("cell %1,%2 cannot be read").arg(r + 1).arg(c + 1));
            const QVariant v = cellValue(cell);
            any = any || !v.isNull();
            values << v;
        }
        if (r == 0) {
            for (const QVariant& v : values)
                sheet.headers << v.toString();
        } else if (any) {
            // Empty rows are skipped, so an index in `rows` does not give the place in the file:
            // with data in rows 2 and 4, rowNumbers holds 2 and 4.
            sheet.rows << values;
            sheet.rowNumbers << int(r + 1);
        }
    }
    return true;
}
