#include "modes/LayoutTemplate.h"

#include "shell/Localized.h"

#include <QHashFunctions>

#include <array>

namespace {

struct TemplateInfo {
    LayoutTemplate layout;
    const char* name;
    const char* title;
};

constexpr std::array<TemplateInfo, 13> templates{{
    {LayoutTemplate::split50, "split50", "Split 50/50"},
    {LayoutTemplate::split60, "split60", "Split 60/40"},
    {LayoutTemplate::split70, "split70", "Split 70/30"},
    {LayoutTemplate::split60Right, "split60Right", "Split 40/60"},
    {LayoutTemplate::mainStack, "mainStack", "Main + stack"},
    {LayoutTemplate::mainStackRight, "mainStackRight", "Stack + main"},
    {LayoutTemplate::mainTop, "mainTop", "Main on top"},
    {LayoutTemplate::centerFocus, "centerFocus", "Center focus"},
    {LayoutTemplate::columns3, "columns3", "Equal columns"},
    {LayoutTemplate::rows2, "rows2", "Top + bottom"},
    {LayoutTemplate::rows3, "rows3", "Equal rows"},
    {LayoutTemplate::grid, "grid", "Grid"},
    {LayoutTemplate::allFull, "allFull", "All full screen"},
}};

const TemplateInfo& info(LayoutTemplate layout)
{
    return templates.at(static_cast<size_t>(layout));
}

} // namespace

namespace LayoutTemplates {

QList<LayoutTemplate> all()
{
    QList<LayoutTemplate> result;
    for (const TemplateInfo& entry : templates)
        result.append(entry.layout);
    return result;
}

QString name(LayoutTemplate layout)
{
    return QString::fromLatin1(info(layout).name);
}

std::optional<LayoutTemplate> named(const QString& name)
{
    for (const TemplateInfo& entry : templates) {
        if (name == QLatin1String(entry.name))
            return entry.layout;
    }
    return std::nullopt;
}

QString title(LayoutTemplate layout)
{
    return localized(QString::fromUtf8(info(layout).title));
}

} // namespace LayoutTemplates

size_t qHash(LayoutTemplate layout, size_t seed) noexcept
{
    return qHash(LayoutTemplates::name(layout), seed);
}
