/*
 * Turns text into a zint vector symbol and draws it with QPainter. encode copies the bars and
 * texts out, so the result outlives zint's own symbol. paint stretches them over a rectangle, and
 * toImage runs paint on a white image.
 */
#include "barcode.h"

#include <QFont>
#include <QPainter>
#include <memory>

Barcode Barcode::encode(const QString& data, int symbology, bool showText)
{
    Barcode b;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
    if (!sym) {
        b.error_ = QStringLiteral("Barcode: out of memory");
        return b;
    }
    sym->symbology = symbology;
    sym->input_mode = UNICODE_MODE;
    sym->show_hrt = showText ? 1 : 0;
    const QByteArray utf8 = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    // Codes below ZINT_ERROR are warnings, which still come with a symbol. Without a vector width_
    // stays 0, so isValid is false even when errtxt is empty.
    if (rc >= ZINT_ERROR || !sym->vector) {
        b.error_ = QString::fromUtf8(sym->errtxt);
        return b;
    }
    b.width_ = sym->vector->width;
    b.height_ = sym->vector->height;
    for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next)
        b.bars_.append(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_string* s = sym->vector->strings; s; s = s->next)
        b.texts_.append({QPointF(s->x, s->y), s->fsize,
                         QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length)});
    return b;
}

void Barcode::paint(QPainter& painter, const QRectF& rect) const
{
    if (!isValid())
        return;
    painter.save();
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / width_, rect.height() / height_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& bar : bars_)
        painter.drawRect(bar);
    painter.setPen(Qt::black);
    for (const Text& t : texts_) {
        // The text keeps its own proportions however the bars are stretched.
        painter.save();
        painter.translate(t.pos);
        // Undoes the uneven stretch for the text: a 100 x 50 symbol in a 200 x 50 rectangle is
        // scaled by 2 and 1, so x is scaled by 0.5 here and both end at 1. The move to t.pos comes
        // first because it counts in symbol units.
        painter.scale((rect.height() / height_) / (rect.width() / width_), 1.0);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(std::max(1, int(t.size)));
        painter.setFont(f);
        const double w = painter.fontMetrics().horizontalAdvance(t.text);
        painter.drawText(QPointF(-w / 2, 0), t.text);
        painter.restore();
    }
    painter.restore();
}

QImage Barcode::toImage(const QSize& pixels) const
{
    QImage img(pixels, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return img;
}
