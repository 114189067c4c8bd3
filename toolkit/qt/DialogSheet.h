// A dialog shown inside its owner window: a veil over the owner's whole inside that takes
// every click, with the dialog framed and centred on it under its caption.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QDialog;

class TDialogSheet : public QWidget {
public:
    TDialogSheet(QWidget& owner, QDialog& dialog);
    ~TDialogSheet() override;

    // Shows the sheet and runs until the dialog is closed; returns its result.
    int Exec();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Centre();

    QWidget& FOwner;
    QDialog& FDialog;
    QFrame FFrame{this};
    QLabel FCaption{&FFrame};
    QPointer<QWidget> FFocus;
};
