#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>
#include <zint.h>

class QPainter;

// A barcode encoded by zint, kept as its bars so that it prints sharp on any
// device: bar rectangles in module units within a width x height symbol.
class Barcode {
public:
    // symbology is one of zint's BARCODE_* numbers (Code 128 by default).
    // Invalid data for the symbology gives an invalid barcode (error() says why).
    static Barcode encode(const QString& data, int symbology = BARCODE_CODE128, bool showText = true);

    bool isValid() const { return error_.isEmpty() && width_ > 0; }
    const QString& error() const { return error_; }
    QSizeF size() const { return {width_, height_}; }

    // Fills rect with the symbol, keeping the bars' proportions across the width.
    void paint(QPainter& painter, const QRectF& rect) const;
    // The symbol on a white image of the given size in pixels.
    QImage toImage(const QSize& pixels) const;

private:
    struct Text {
        QPointF pos;  // baseline centre
        double size;
        QString text;
    };
    double width_ = 0, height_ = 0;
    QVector<QRectF> bars_;
    QVector<Text> texts_;
    QString error_;
};
