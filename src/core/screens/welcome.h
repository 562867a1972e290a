#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class Prompter;
class MessageBoxPrompter;

// The splash window shown while the program starts.
class TWelcome : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 460;
    static constexpr int Height = 295;

    // Load failures of the company picture go to message boxes.
    explicit TWelcome(QWidget* parent = nullptr);
    // Load failures go to prompter, which must outlive the window.
    explicit TWelcome(Prompter& prompter, QWidget* parent = nullptr);
    ~TWelcome() override;

    void setProgress(int position);
    QImage picture() const { return m_picture; }

    // The picture the window carries until the company picture replaces it.
    static QImage builtInPicture();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void setPicture(const QImage& picture);

    std::unique_ptr<MessageBoxPrompter> m_ownPrompter;
    Prompter* m_prompter = nullptr;
    QImage m_picture;
    QLabel* m_image = nullptr;
    QProgressBar* m_progress = nullptr;
};
