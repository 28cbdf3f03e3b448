#pragma once

#include "modes/LayoutTemplate.h"
#include "modes/WindowSnapshot.h"
#include "platform/PlatformTypes.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class LayoutThumbnail;
class SaveModel;
class TemplatePicker;

// The content of the window in which the open windows become a new mode: a preview of the
// arrangement, the name, the layout template, the applications that take part and their
// order, and the buttons. It draws its model and follows every change of it; it stores nothing
// and never closes its window: "Save mode" (or Return) hands the trimmed name, the selected
// windows in the user's order and the template to `onSave`, "Cancel" (or Escape) calls
// `onCancel`, and closing the window calls neither.
//
// A dialog for its keys, meant to be shown as the content of a host window: Escape does not
// hide it, it only calls `onCancel`.
class SaveModeView : public QDialog {
    Q_OBJECT

public:
    using SaveHandler = std::function<void(const QString& name, const QList<WindowSnapshot>& windows,
                                           const std::optional<LayoutTemplate>& layoutTemplate)>;
    using CancelHandler = std::function<void()>;
    // The screens the preview is drawn for, asked at every redraw; none by default.
    using ScreenSource = std::function<ScreenList()>;
    // The window gap the preview shows, asked at every redraw; the default gap by default.
    using GapSource = std::function<double()>;

    static constexpr int width = 560;
    static constexpr int previewHeight = 120;
    static constexpr int listMaximumHeight = 180;

    SaveModeView(std::shared_ptr<SaveModel> model, SaveHandler onSave, CancelHandler onCancel,
                 ScreenSource screens = {}, GapSource gap = {}, QWidget* parent = nullptr);
    ~SaveModeView() override;

    SaveModel& model() const { return *m_model; }

    // Parts, for tests and the screen snapshots.
    QLineEdit* nameField() const { return m_name; }
    TemplatePicker* picker() const { return m_picker; }
    LayoutThumbnail* preview() const { return m_preview; }
    QLabel* footnote() const { return m_footnote; }
    QScrollArea* appList() const { return m_list; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QCheckBox* checkBox(const QString& bundleID) const;
    // The row's up button; nullptr for an unknown identity.
    QToolButton* upButton(const QString& bundleID) const;
    // The identities of the rows as they stand, top to bottom.
    QStringList rowOrder() const;

    // Escape: calls `onCancel` and leaves the window alone.
    void reject() override;
    // Return: the same as "Save mode".
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QWidget* row;
        QCheckBox* check;
        QToolButton* up;
        QIcon icon; // the application's picture as the model gives it
    };

    void save();
    void buildRows();
    void arrangeRows();
    void updatePreview();
    void updateForSelection();
    void updateForTemplate();
    void updateIcons();
    void fitListHeight();

    std::shared_ptr<SaveModel> m_model;
    SaveHandler m_onSave;
    CancelHandler m_onCancel;
    ScreenSource m_screens;
    GapSource m_gap;

    QLineEdit* m_name = nullptr;
    QWidget* m_previewBox = nullptr;
    LayoutThumbnail* m_preview = nullptr;
    TemplatePicker* m_picker = nullptr;
    QScrollArea* m_list = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QLabel* m_footnote = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QHash<QString, Row> m_rows;
};
