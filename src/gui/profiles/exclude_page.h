#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class TLinkHost;
class TProgramLinkStyle;

// The exclusions page the three kinds share: one mask a line, and the link
// that adds the usual template.
class TExcludePage final : public QWidget {
    Q_OBJECT
public:
    explicit TExcludePage(QWidget* parent);
    // The link goes before the style it is drawn in.
    ~TExcludePage() override;

    void SetMasks(const QStringList& masks);
    // The non-blank lines.
    QStringList Masks() const;
    void SetTexts();

signals:
    void TemplateApplied();

private:
    void ApplyTemplate();

    QPlainTextEdit* memExclude;
    std::unique_ptr<TProgramLinkStyle> fLinkStyle;
    TLinkHost* lnkExcludeTemplate;
};
