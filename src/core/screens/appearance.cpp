/*
 * Switches the application to the Fusion style and lays a light palette with blue highlights over
 * Fusion's own.
 */
#include "appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

void applyAppearance(QApplication& app)
{
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!fusion)
        return; // Fusion is built into QtWidgets; without it the platform default stays.
    app.setStyle(fusion);

    // Starting from Fusion's palette keeps its colours for the roles not set below; setColor
    // without a group changes the active, inactive and disabled states alike.
    QPalette palette = fusion->standardPalette();
    const QColor window(0xEC, 0xEF, 0xF3);
    const QColor highlight(0x2F, 0x6E, 0xA5);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF5, 0xF7, 0xFA));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight);
    app.setPalette(palette);
}
