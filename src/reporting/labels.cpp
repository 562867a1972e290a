/*
 * Reads a label sheet layout from JSON and prints one label per set of values, filling each page
 * row by row. load hands the file's bytes to fromJson, which checks the layout before paintLabels
 * relies on it. paintLabels draws on a paged device in millimetres, and saveLabelsPdf gives it a
 * PDF writer over a QSaveFile. Failures in reading, encoding or committing are thrown as
 * ReportError.
 */
#include "labels.h"

#include "barcode.h"
#include "output.h"
#include "report.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

// Case and surrounding spaces are ignored, and a missing name means Code 128. source only serves
// the error message.
int symbologyNamed(const QString& name, const QString& source)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == QLatin1String("code128"))
        return BARCODE_CODE128;
    if (n == QLatin1String("code39"))
        return BARCODE_CODE39;
    if (n == QLatin1String("ean13"))
        return BARCODE_EANX;
    if (n == QLatin1String("qrcode"))
        return BARCODE_QRCODE;
    throw ReportError(QStringLiteral("\"%1\": unknown barcode symbology \"%2\".").arg(source, name));
}

// Gives the horizontal part only; paintLabels adds the vertical centring. The match is exact, so
// "Center" or an unknown name falls back to left.
Qt::Alignment alignmentNamed(const QString& name)
{
    if (name == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (name == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

double positive(const QJsonObject& o, const char* key, const QString& source)
{
    // A missing key or a value that is not a number becomes -1, so the one test below rejects it
    // along with zero and negatives.
    const double v = o.value(QLatin1String(key)).toDouble(-1);
    if (v <= 0)
        throw ReportError(QStringLiteral("\"%1\": \"%2\" must be a number above 0.").arg(source, QLatin1String(key)));
    return v;
}

} // namespace

LabelSheet LabelSheet::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot read the label file \"%1\": %2").arg(path, f.errorString()));
    return fromJson(f.readAll(), path);
}

LabelSheet LabelSheet::fromJson(const QByteArray& json, const QString& source)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw ReportError(QStringLiteral("\"%1\" is not a label file: %2").arg(source, err.errorString()));
    const QJsonObject root = doc.object();
    const QJsonObject page = root.value(QLatin1String("page")).toObject();
    const QJsonObject label = root.value(QLatin1String("label")).toObject();

    LabelSheet s;
    s.pageWidth = positive(page, "width", source);
    s.pageHeight = positive(page, "height", source);
    const QJsonArray m = page.value(QLatin1String("margins")).toArray();
    // The order is left, top, right, bottom. A list of any other length is ignored and the sheet
    // keeps its default margins.
    if (m.size() == 4)
        s.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    s.labelWidth = positive(label, "width", source);
    s.labelHeight = positive(label, "height", source);
    s.columns = int(positive(label, "columns", source));
    s.rows = int(positive(label, "rows", source));
    s.gapX = label.value(QLatin1String("gapX")).toDouble();
    s.gapY = label.value(QLatin1String("gapY")).toDouble();
    s.symbology = symbologyNamed(root.value(QLatin1String("symbology")).toString(), source);
    // Gaps lie only between labels, hence columns - 1 and rows - 1. The 0.01 mm absorbs rounding:
    // three 70 mm columns without gaps or margin exactly fill a 210 mm page and pass. The right
    // and bottom margins are not counted.
    if (s.margins.left() + s.columns * s.labelWidth + (s.columns - 1) * s.gapX > s.pageWidth + 0.01
        || s.margins.top() + s.rows * s.labelHeight + (s.rows - 1) * s.gapY > s.pageHeight + 0.01)
        throw ReportError(QStringLiteral("\"%1\": the labels do not fit on the page.").arg(source));

    for (const QJsonValue& v : root.value(QLatin1String("fields")).toArray()) {
        const QJsonObject o = v.toObject();
        LabelField f;
        f.value = o.value(QLatin1String("value")).toString();
        if (f.value.isEmpty())
            throw ReportError(QStringLiteral("\"%1\": a field names no value.").arg(source));
        f.rect = QRectF(o.value(QLatin1String("x")).toDouble(), o.value(QLatin1String("y")).toDouble(),
                        positive(o, "width", source), positive(o, "height", source));
        f.barcode = o.value(QLatin1String("kind")).toString() == QLatin1String("barcode");
        f.size = o.value(QLatin1String("size")).toDouble(8);
        f.bold = o.value(QLatin1String("bold")).toBool();
        f.align = alignmentNamed(o.value(QLatin1String("align")).toString());
        s.fields.push_back(f);
    }
    return s;
}

void paintLabels(QPagedPaintDevice* device, const LabelSheet& sheet, const QList<LabelValues>& labels)
{
    device->setPageLayout(QPageLayout(QPageSize(QSizeF(sheet.pageWidth, sheet.pageHeight), QPageSize::Millimeter),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // Encode first: a value the symbology cannot take stops before anything is printed.
    QList<QHash<QString, Barcode>> codes;
    for (const LabelValues& values : labels) {
        // One hash per label, appended even when empty, so that codes[i] belongs to labels[i]. It
        // is keyed by the field's value name, and an empty value gets no entry, which leaves its
        // place blank.
        QHash<QString, Barcode> c;
        for (const LabelField& f : sheet.fields)
            if (f.barcode && !values.value(f.value).isEmpty()) {
                Barcode b = Barcode::encode(values.value(f.value), sheet.symbology);
                if (!b.isValid())
                    throw ReportError(QStringLiteral("Barcode \"%1\" cannot be printed: %2").arg(values.value(f.value), b.error()));
                c.insert(f.value, b);
            }
        codes << c;
    }

    QPainter p(device);
    // Millimetres from the sheet's top-left corner.
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    p.scale(dotsPerMm, device->logicalDpiY() / 25.4);
    for (int i = 0; i < labels.size(); ++i) {
        const int onPage = i % sheet.perPage();
        // The device already starts on its first page, so a new one is due only before later
        // groups.
        if (i > 0 && onPage == 0)
            device->newPage();
        // Labels run left to right, then down. With 3 columns, onPage 7 is column 1 of row 2,
        // counted from 0; with a left margin of 5, labels 65 wide and a gap of 2.5, its x is 5 +
        // 67.5 = 72.5 mm.
        const QPointF origin(sheet.margins.left() + (onPage % sheet.columns) * (sheet.labelWidth + sheet.gapX),
                             sheet.margins.top() + (onPage / sheet.columns) * (sheet.labelHeight + sheet.gapY));
        for (const LabelField& f : sheet.fields) {
            const QRectF r = f.rect.translated(origin);
            if (f.barcode) {
                if (codes[i].contains(f.value))
                    codes[i][f.value].paint(p, r);
                continue;
            }
            QFont font(QStringLiteral("DejaVu Sans"));
            // The painter counts in millimetres, so the point size is
            // brought back from the device's resolution.
            font.setPointSizeF(f.size * 25.4 / device->logicalDpiY());
            font.setBold(f.bold);
            p.save();
            p.setFont(font);
            // Text too long for its field is cut at the edge instead of running into its
            // neighbour. The surrounding save and restore keep the clip from affecting the next
            // field.
            p.setClipRect(r);
            p.drawText(r, int(f.align | Qt::AlignVCenter | Qt::TextSingleLine), labels[i].value(f.value));
            p.restore();
        }
    }
}

void saveLabelsPdf(const LabelSheet& sheet, const QList<LabelValues>& labels, const QString& path)
{
    QSaveFile file(path);
    openPrivate(file, path);
    {
        // The writer lives in its own block because its destruction must come before the commit
        // below. If paintLabels throws, commit is never reached and QSaveFile discards what was
        // written.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Storvane"));
        // Set before painting, since paintLabels derives its scale and font sizes from the
        // device's resolution.
        writer.setResolution(600);
        paintLabels(&writer, sheet, labels);
    }
    if (!file.commit())
        throw ReportError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}
