#pragma once

#include <QPushButton>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class NBButton;
class QLabel;
class Updates;

// The settings window's About page: the program's icon, name, tagline and version; "Check for
// updates" with the outcome of the last manual check beneath it; links to the help pages and
// to the maker's TikTok page; "Report a problem…"; and a footer. It owns no data: the version,
// the check and its status are the update service's, and the page redraws in place whenever
// that service changes.
class AboutTab final : public QWidget {
public:
    struct Sources {
        Updates& updates;
        // The help pages' address as the bundle gives it, else the build's; empty: no Help link.
        QString helpAddress;
        // Opens the report window with an empty report.
        std::function<void()> reportProblem;
        // Opens a web address in the desktop's browser.
        std::function<void(const QUrl&)> openLink;
    };

    // The maker's account page behind the TikTok link.
    static QString makerPage() { return QStringLiteral("https://www.tiktok.com/@quorvant"); }
    static constexpr int checkButtonWidth = 240;
    static constexpr int statusWidth = 320;

    // The address a link may open: only a text that begins with "https://" (letter case
    // counting) and parses as an address with a host; nothing otherwise.
    static std::optional<QUrl> linkAddress(const QString& address);

    // `sources.updates` must outlive the page.
    explicit AboutTab(Sources sources, QWidget* parent = nullptr);

    // Brings the version, the check button and the status line in step with the update service.
    void refresh();

    // Parts, for tests.
    QLabel* versionLabel() const { return m_version; }
    NBButton* checkButton() const { return m_check; }
    // Only while the update service has a status; its room stays when there is none.
    QLabel* statusLabel() const;
    // The link row's buttons, in order: Help (when its address is usable), then TikTok.
    const QList<QPushButton*>& links() const { return m_links; }
    QPushButton* reportButton() const { return m_report; }
    QLabel* footer() const { return m_footer; }

private:
    QWidget* identity();
    QWidget* updateBlock();
    QWidget* linkRow();
    void setCheckEnabled(bool enabled);

    Sources m_sources;
    QLabel* m_version = nullptr;
    NBButton* m_check = nullptr;
    QLabel* m_status = nullptr;
    QList<QPushButton*> m_links;
    QPushButton* m_report = nullptr;
    QLabel* m_footer = nullptr;
    bool m_checkHadFocus = false; // when the check began
};

// A link of the About page: a symbol and a title on a small card.
class AboutLinkButton final : public QPushButton {
public:
    AboutLinkButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};
