#pragma once

#include <QMainWindow>

// The main window: the first screen created and the program's main form.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};
