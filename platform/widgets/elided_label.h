#pragma once

#include <QLabel>

#include "platform_export.h"

// One line of plain text, cut with "…" to the width it gets. The full text
// is its accessible name (screen readers read all of it) and, when cut,
// its tooltip. Line breaks in the text are folded into spaces.
class LUMORA_PLATFORM_EXPORT ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    ~ElidedLabel() override;

    void setFullText(const QString &text);
    QString fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateElided();

    QString m_full;
};
