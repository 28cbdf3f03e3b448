/*
 * Supplies a folder for rendered pictures and turns a widget into an image by placing it on a
 * temporary sheet and grabbing that.
 */
#include "support/Renders.h"

#include <QDir>
#include <QVBoxLayout>
#include <QWidget>

QString artefactsDir()
{
    QString dir = qEnvironmentVariable("QUORVANT_ARTEFACTS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(QUORVANT_ARTEFACTS_DIR);
    QDir().mkpath(dir);
    return dir;
}

QImage render(QWidget& content, Appearance::Scheme scheme)
{
    QWidget sheet;
    Appearance::apply(sheet, scheme);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(&content);
    sheet.show();
    layout->activate();
    const QImage image = sheet.grab().toImage();
    // The sheet became the content's parent in addWidget and would delete it when it goes out of
    // scope here.
    content.setParent(nullptr);
    return image;
}

std::string schemeName(const ::testing::TestParamInfo<Appearance::Scheme>& param)
{
    return param.param == Appearance::Scheme::dark ? "dark" : "light";
}
