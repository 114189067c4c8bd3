// The error display: Qt's message box with the critical icon and one OK button, showing
// the whole message however long its words are.
#pragma once

#include <QLabel>
#include <QString>

class QTextLayout;

// Plain text in lines no wider than the label, broken between words and, where one word
// is wider than a line, inside the word: every character of the text is drawn. The text a
// screen reader reads is the label's text, whole.
class TWrappedText : public QLabel {
public:
    // `widest` is the width the text takes at most before it breaks into lines.
    TWrappedText(const QString& text, int widest, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out in lines of `width` pixels; returns the height the lines take.
    int LayOut(QTextLayout& layout, int width) const;
    int FWidest;
};

// Shows the error display as a dialog of the main window, modal to the whole program,
// and returns once it is closed.
void ShowErrorDisplay(const QString& caption, const QString& text);
