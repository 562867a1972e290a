/*
 * Declares a main window that adds its own constructor to QMainWindow.
 */
#pragma once

#include <QMainWindow>

// Provisa's one window.
class ProvisaWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ProvisaWindow(QWidget* parent = nullptr);
};
