#pragma once
// Two small controls of the order inputs: a combo box that says when its list drops down
// (the list is built at that moment), and the up/down spinner beside the price and amount.

#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

class TDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

class TUpDown : public QWidget {
public:
    explicit TUpDown(const QString& name, QWidget* parent) : QWidget(parent) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (bool up : {true, false}) {
            auto* b = new QToolButton(this);
            b->setObjectName(up ? QStringLiteral("btnUp") : QStringLiteral("btnDown"));
            b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            b->setFixedSize(16, 11);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            connect(b, &QToolButton::clicked, this, [this, up] {
                if (onClick)
                    onClick(up);
            });
            layout->addWidget(b);
        }
        setFixedSize(16, 22);
    }
    std::function<void(bool up)> onClick;
    int Tag = 1;
};
