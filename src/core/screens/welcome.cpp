/*
 * Builds the splash window by hand, without a form: a picture filling it, a caption and a progress
 * bar. Both constructors end in build(), which sets the drawn built-in picture, and showEvent then
 * tries to replace it with the company's. Whoever starts the program moves the bar through
 * setProgress.
 */
#include "screens/welcome.h"

#include "companypicture.h"
#include "ui/messageboxprompter.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

// m_prompter takes its pointer from m_ownPrompter, which works because m_ownPrompter is declared
// first in the class and so is initialised first. Keep that order.
TWelcome::TWelcome(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_ownPrompter(std::make_unique<MessageBoxPrompter>(this))
    , m_prompter(m_ownPrompter.get())
{
    build();
}

TWelcome::TWelcome(Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_prompter(&prompter)
{
    build();
}

// Defined here because the header only forward-declares MessageBoxPrompter, and unique_ptr needs
// the complete type to delete it.
TWelcome::~TWelcome() = default;

void TWelcome::build()
{
    setObjectName(QStringLiteral("Welcome"));
    setWindowTitle(QStringLiteral("Welcome"));
    setFixedSize(Width, Height);

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setGeometry(rect());
    // A company picture of any size is stretched to the full 460 by 295, without keeping its
    // proportions.
    m_image->setScaledContents(true);

    auto* caption = new QLabel(QStringLiteral("VelmoraSoft"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    QFont font = caption->font();
    font.setPixelSize(21);
    font.setBold(true);
    caption->setFont(font);
    caption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    caption->adjustSize();
    caption->move(12, Height - caption->height() - 8);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(5);
    m_progress->setTextVisible(false);
    // The bar starts at x 230 and y 273 and is 224 by 16, so it ends at 454 and 289, leaving 6
    // pixels to the right and below.
    m_progress->setGeometry(Width / 2, Height - 22, Width / 2 - 6, 16);

    setPicture(builtInPicture());

    // Centres the window: on a 1920 by 1080 screen at the origin, (959, 539) less (229, 147) puts
    // its corner at (730, 392).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TWelcome::setProgress(int position)
{
    m_progress->setValue(position);
}

void TWelcome::setPicture(const QImage& picture)
{
    m_picture = picture;
    m_image->setPixmap(QPixmap::fromImage(picture));
}

void TWelcome::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The shop's own picture replaces the built-in one each time the window shows.
    const QImage company = loadCompanyPicture(QDir::currentPath(), *m_prompter);
    // A null image means no company picture was loaded, and the one already set stays.
    if (!company.isNull())
        setPicture(company);
}

QImage TWelcome::builtInPicture()
{
    // A new QImage holds uninitialised pixels, so the gradient has to cover the whole area before
    // any text is drawn.
    QImage picture(Width, Height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, Height);
    background.setColorAt(0.0, QColor(0x1E, 0x3C, 0x72));
    background.setColorAt(1.0, QColor(0x2A, 0x52, 0x98));
    painter.fillRect(picture.rect(), background);

    QFont title;
    title.setPixelSize(48);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 70, Width, 70), Qt::AlignCenter, QStringLiteral("Storvane"));

    QFont line;
    line.setPixelSize(15);
    painter.setFont(line);
    painter.setPen(QColor(0xC8, 0xD6, 0xEC));
    painter.drawText(QRect(0, 140, Width, 30), Qt::AlignCenter,
                     QStringLiteral("Sales \u00B7 Stock \u00B7 Accounts"));
    return picture;
}
