// What a screen reader (through AT-SPI) learns of a form: the host window, and below it
// the toolkit's own controls, which are not Qt widgets and so are described here.
#pragma once

#include <QAccessibleWidget>

class TAccessibleView;
class QWidget;

// The host window of a form: a window named by the program's title, whose children are
// the form's controls (then Qt's scroll bars).
class THostAccessible : public QAccessibleWidget {
public:
    THostAccessible(QWidget* host, TAccessibleView& top);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

private:
    TAccessibleView& FTop;
};

// Installs the factory that gives host windows their THostAccessible.
void InstallAccessibility();
