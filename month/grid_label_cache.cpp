#include "month/grid_label_cache.h"

#include "month/installed_face.h"
#include "platform/host.h"

#include <QStringList>

#include <utility>

namespace velorin {

const QFont& GridLabelCache::Font(const QFont& chosen) {
    if (!font_) {
        font_ = WithInstalledFace(chosen);
    }
    return *font_;
}

void GridLabelCache::Prepare(const QFont& font) {
    if (!labels_.isEmpty())
        return;
    QStringList numbers;
    for (int day = 1; day <= 31; ++day)
        numbers.append(QString::number(day));
    for (const QStringList& texts : {numbers, host::ShortDayNames()}) {
        if (auto laid = LayOutLabelsTogether(texts, font)) {
            for (qsizetype index = 0; index < texts.size(); ++index)
                labels_.insert(texts[index], std::move((*laid)[index]));
        }
    }
}

const LaidLabel& GridLabelCache::Get(const QString& label, const QFont& font) {
    auto found = labels_.find(label);
    if (found == labels_.end())
        found = labels_.insert(label, LayOutLabel(label, font));
    return *found;
}

void GridLabelCache::Clear() {
    font_.reset();
    labels_.clear();
}

} // namespace velorin
