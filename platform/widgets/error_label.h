#pragma once

#include <QColor>
#include <QLabel>

#include "platform_export.h"

// A failure text as pages show it: centred, wrapped, in one colour (red
// unless set), optionally in a band of fixed height with the text centred
// in it ("Something went wrong" in red; a message in a band 300 high).
class LUMORA_PLATFORM_EXPORT ErrorLabel : public QLabel
{
    Q_OBJECT
public:
    static QColor red();

    explicit ErrorLabel(const QString &text = {}, QWidget *parent = nullptr);
    ErrorLabel(const QString &text, const QColor &color, int bandHeight = 0, QWidget *parent = nullptr);
    ~ErrorLabel() override;

    void setColor(const QColor &color);
    QColor color() const;

    // 0: as high as its text; otherwise exactly px high.
    void setBandHeight(int px);
    int bandHeight() const { return m_bandHeight; }

private:
    int m_bandHeight = 0;
};
