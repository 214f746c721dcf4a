#pragma once

#include <QLineEdit>

#include <functional>

class QLabel;

// The search field: one line, filled, rounded corners and no border line,
// a search icon before and after the text, the hint "Search Here", text and
// hint in Roboto. Every change of the text runs onChanged with the whole
// new text.
class MySearchBar : public QLineEdit
{
    Q_OBJECT
public:
    static const QString hintText;
    static constexpr int cornerRadius = 8;
    static constexpr int fieldHeight = 48;
    static constexpr int iconSize = 24;

    explicit MySearchBar(std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);
    ~MySearchBar() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeIcons();

    std::function<void(const QString &)> m_onChanged;
    QLabel *m_leading = nullptr;
    QLabel *m_trailing = nullptr;
};
