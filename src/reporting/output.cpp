/*
 * Turns a Report into files and passes it on for preview or printing. The PDF is painted by
 * ReportRenderer, while the workbook and CSV exports first flatten the detail band into a
 * ReportTable and write that. Content goes to a temporary name, and only the last step, a commit
 * or a rename, puts it at the wanted path. Printing and preview go through one process-wide
 * ReportWindows pointer that install() must have set beforehand.
 */
#include "output.h"

#include "dataset.h"
#include "format.h"
#include "privatefile.h"
#include "renderer.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <xlsxwriter.h>

ReportTable ReportTable::fromReport(const Report& report)
{
    ReportTable t;
    std::vector<const ReportItem*> cells;
    for (const ReportItem& item : report.detail.items)
        if (item.kind == ReportItem::Kind::Text && item.value)
            cells.push_back(&item);
    // Cells are ordered by left edge because band items may be added in any order; a stable sort
    // keeps items with the same edge in band order.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const ReportItem* a, const ReportItem* b) { return a->rect.left() < b->rect.left(); });

    RenderContext ctx;
    ctx.dataset_ = report.data;
    for (const ReportItem* cell : cells) {
        // The caption is the column header text that overlaps the cell most.
        const ReportItem* best = nullptr;
        // Starting at 0 means a header that merely touches the cell, or lies beside it, is not
        // taken. A cell from 20 to 50 mm overlaps a header at 15 to 30 by 10 and one at 30 to 60
        // by 20, so the second gives the caption; with no overlap the caption is empty.
        double bestOverlap = 0;
        for (const ReportItem& h : report.columnHeader.items) {
            if (h.kind != ReportItem::Kind::Text || !h.literal)
                continue;
            const double overlap = std::min(h.rect.right(), cell->rect.right())
                                   - std::max(h.rect.left(), cell->rect.left());
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = &h;
            }
        }
        t.captions << (best ? best->value(ctx).toString() : QString());
        t.masks << cell->style.mask;
    }
    if (report.data) {
        // Running values (a balance) read the sums so far, as on paper.
        const std::vector<SummedField> summed = summedFields(report);
        // The context holds a pointer to this map, so sums added in the loop are seen at once by
        // the cell values.
        QHash<QString, double> totals;
        ctx.sums_ = &totals;
        forEachRow(*report.data, [&](int row) {
            ctx.lineNo_ = row + 1;
            // The row is added before its cells are read, so a running balance includes the row it
            // stands on, as in ReportRenderer::run().
            for (const SummedField& f : summed)
                totals[f.name] += f.of(ctx);
            QVariantList values;
            for (const ReportItem* cell : cells)
                values << cell->value(ctx);
            t.rows << values;
        });
    }
    return t;
}

namespace {

// Text made of digits, such as an item code, is not counted as a number and so keeps its leading
// zeros in the workbook.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return !v.isNull();
    default:
        return false;
    }
}

// The same mask as an Excel number format: digit placeholders as they are,
// any other text quoted (a bare "%" would make Excel multiply by 100).
QString excelFormat(const QString& mask)
{
    static const QRegularExpression printfSpec(QStringLiteral("%(?:\\.(\\d+))?([nNfF])"));
    const QRegularExpressionMatch m = printfSpec.match(mask);
    if (m.hasMatch()) {
        // Two decimals when the mask names none: "%.3n" gives "#,##0.000", "%f" gives "0.00" and
        // "%.0f" gives "0".
        const int decimals = m.captured(1).isEmpty() ? 2 : m.captured(1).toInt();
        const bool thousands = m.captured(2).compare(QLatin1String("n"), Qt::CaseInsensitive) == 0;
        QString f = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (decimals > 0)
            f += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        return f;
    }
    // Other characters collect in literal until a placeholder or the end, so they share one pair
    // of quotes: the mask 0.00 % becomes 0.00" %". Quote marks of the mask itself are dropped, as
    // they would end the quoted text early.
    QString out, literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            out += QLatin1Char('"') + literal + QLatin1Char('"');
        literal.clear();
    };
    for (QChar c : mask) {
        if (QStringLiteral("0#,.").contains(c)) {
            flush();
            out += c;
        } else if (c != QLatin1Char('"') && c != QLatin1Char('\'')) {
            literal += c;
        }
    }
    flush();
    return out;
}

// A date mask of ours ("dd/mm/yyyy", "d/m/yy hh:nn") as Excel writes it:
// minutes are "mm" there too, told apart by the hour before them.
QString excelDateFormat(const QString& mask)
{
    // A mask without d or y, such as a number mask or none, says nothing about dates, so a date in
    // that column gets the day format.
    if (mask.isEmpty() || !mask.contains(QRegularExpression(QStringLiteral("[dy]"), QRegularExpression::CaseInsensitiveOption)))
        return QStringLiteral("dd/mm/yyyy");
    QString out = mask;
    out.replace(QStringLiteral("nn"), QStringLiteral("mm")).replace(QLatin1Char('n'), QStringLiteral("m"));
    return out;
}

// Gives nothing for other types and for invalid dates, which lets the caller fall back to text. A
// plain date becomes midnight, and milliseconds go into the fraction: 5 s 250 ms is 5.25.
std::optional<lxw_datetime> excelDateTime(const QVariant& v)
{
    QDateTime when;
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid())
        when = v.toDate().startOfDay();
    else if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid())
        when = v.toDateTime();
    else
        return std::nullopt;
    const QDate d = when.date();
    const QTime t = when.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// A name beside `path` that nobody else uses, for writing before the rename.
QString temporaryBeside(const QString& path)
{
    QTemporaryFile tmp(path + QStringLiteral(".XXXXXX.part"));
    // The file has to outlast this object, since it holds the name until the workbook library
    // opens it by path. From here the caller must either move it into place or remove it.
    tmp.setAutoRemove(false);
    if (!tmp.open())
        throw ReportError(QStringLiteral("Cannot write \"%1\": %2").arg(path, tmp.errorString()));
    return tmp.fileName();
}

void moveInto(const QString& from, const QString& to)
{
    // The temporary file is made private to us, and stays so under its new name.
    QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        throw ReportError(QStringLiteral("Cannot write \"%1\".").arg(to));
    }
}

} // namespace

void openPrivate(QSaveFile& file, const QString& path)
{
    // Access is narrowed before the caller writes anything, so no content is ever in a file with
    // wider permissions.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFile::ownerOnly(file))
        throw ReportError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

namespace {

QString csvField(const QString& s)
{
    // Only fields with a comma, a quote or a line break are quoted, with inner quotes doubled: 5"
    // pipe, red becomes "5"" pipe, red".
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!s.contains(special))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

void savePdf(const Report& report, const QString& path)
{
    QSaveFile file(path);
    openPrivate(file, path);
    {
        // The inner block ends the writer before commit(), so nothing still writes to the file
        // when it is renamed. If render() throws, the file is dropped uncommitted and an older PDF
        // stays.
        QPdfWriter writer(&file);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("Storvane"));
        ReportRenderer(report).render(&writer);
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

void saveXlsx(const Report& report, const QString& path)
{
    saveSheet({{}, ReportTable::fromReport(report), {}, {}}, path);
}

void saveSheet(const SheetLayout& sheet, const QString& path)
{
    const ReportTable& t = sheet.table;
    const QString tmp = temporaryBeside(path);
    // The workbook owns the sheets and formats made from it, and workbook_close() frees them all,
    // so none is freed here and none may be used after that call.
    lxw_workbook* wb = workbook_new(QFile::encodeName(tmp).constData());
    if (!wb) {
        QFile::remove(tmp);
        throw ReportError(QStringLiteral("Cannot write \"%1\".").arg(path));
    }
    const QByteArray sheetName = sheet.sheetName.toUtf8();
    // A null name makes the library choose its default one; a name it rejects gives a null sheet.
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.isEmpty() ? nullptr : sheetName.constData());
    if (!ws) {
        // Closing is also the way to free the workbook, so it is needed on this path too, before
        // the temporary file is removed.
        workbook_close(wb);
        QFile::remove(tmp);
        throw ReportError(QStringLiteral("Cannot write \"%1\": \"%2\" is no valid sheet name.").arg(path, sheet.sheetName));
    }
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);

    // One counter runs through heading, captions, rows and footer, so each part starts where the
    // one before ended.
    lxw_row_t row = 0;
    for (const QString& line : sheet.heading) {
        worksheet_write_string(ws, row, 0, line.toUtf8().constData(), row == 0 ? bold : nullptr);
        ++row;
    }
    if (!sheet.heading.isEmpty())
        ++row;

    std::vector<lxw_format*> formats;
    std::vector<lxw_format*> dateFormats;
    std::vector<int> widths;
    // Both formats are prepared per column because a cell's type is known only when its value is
    // read. An empty mask leaves the number format null, which means Excel's general format.
    for (int c = 0; c < t.captions.size(); ++c) {
        lxw_format* f = nullptr;
        const QString excel = excelFormat(t.masks.value(c));
        lxw_format* df = workbook_add_format(wb);
        format_set_num_format(df, excelDateFormat(t.masks.value(c)).toUtf8().constData());
        dateFormats.push_back(df);
        if (!excel.isEmpty()) {
            f = workbook_add_format(wb);
            format_set_num_format(f, excel.toUtf8().constData());
        }
        formats.push_back(f);
        widths.push_back(int(t.captions[c].size()));
        worksheet_write_string(ws, row, lxw_col_t(c), t.captions[c].toUtf8().constData(), bold);
    }
    ++row;
    auto writeRow = [&](const QVariantList& values, lxw_format* textFormat) {
        // Values beyond the last caption are left out, and a shorter row leaves its remaining
        // cells empty.
        for (int c = 0; c < values.size() && c < int(formats.size()); ++c) {
            const QVariant& v = values[c];
            // The text as printed measures the column even when a typed cell is written, since
            // that is about what Excel will show. textFormat reaches text cells only; numbers and
            // dates use their column's format.
            const QString shown = formatValue(v, t.masks.value(c));
            widths[c] = std::max(widths[c], int(shown.size()));
            if (isNumber(v)) {
                worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), formats[c]);
            } else if (const std::optional<lxw_datetime> when = excelDateTime(v)) {
                lxw_datetime dt = *when;
                worksheet_write_datetime(ws, row, lxw_col_t(c), &dt, dateFormats[c]);
            }
            else if (!shown.isEmpty())
                worksheet_write_string(ws, row, lxw_col_t(c), shown.toUtf8().constData(), textFormat);
        }
        ++row;
    };
    for (const QVariantList& values : t.rows)
        writeRow(values, nullptr);
    for (const QVariantList& values : sheet.footer)
        writeRow(values, bold);
    // Two characters of air, with a cap at 60: a longest text of 12 gives 14, one of 75 gives 60.
    for (int c = 0; c < int(widths.size()); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 60), nullptr);

    // The library writes the file here, so a full disk or a bad path shows up in this result.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmp);
        throw ReportError(QStringLiteral("Cannot write \"%1\": %2").arg(path, QString::fromUtf8(lxw_strerror(err))));
    }
    moveInto(tmp, path);
}

void saveCsv(const Report& report, const QString& path)
{
    const ReportTable t = ReportTable::fromReport(report);
    // The whole text is built before the file is opened, so a value that throws leaves no trace on
    // disk. Cells carry the masked text, as on paper.
    QString text;
    auto addLine = [&text](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        text += quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    addLine(t.captions);
    for (const QVariantList& row : t.rows) {
        QStringList fields;
        for (int c = 0; c < row.size(); ++c)
            fields << formatValue(row[c], t.masks[c]);
        addLine(fields);
    }
    QSaveFile file(path);
    openPrivate(file, path);
    // The byte order mark lets Excel read Arabic names as UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(text.toUtf8());
    // An earlier failed write makes commit() fail as well, so the writes above need no checks of
    // their own.
    if (!file.commit())
        throw ReportError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

namespace {

// A static inside the function is set up at first use, so install() works even during the start of
// other static objects.
ReportWindows*& installedWindows()
{
    static ReportWindows* windows = nullptr;
    return windows;
}

ReportWindows& windows()
{
    ReportWindows* w = installedWindows();
    if (!w)
        throw ReportError(QStringLiteral("This program cannot show or print reports."));
    return *w;
}

} // namespace

// The pointer is kept without ownership: the object must live as long as reports may be shown.
// Null brings back the ReportError of windows().
void ReportWindows::install(ReportWindows* windows)
{
    installedWindows() = windows;
}

void printReport(const Report& report, const QString& printerName)
{
    windows().print(report, printerName);
}

void previewReport(const Report& report, QWidget* parent)
{
    windows().preview(report, parent);
}

QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath() also makes missing parent folders and is content when the folder exists.
    QDir().mkpath(folder);
    return folder;
}
