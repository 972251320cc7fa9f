/*
 * Resolves the widget's font once and keeps laid-out labels by their text. The font is no part of
 * the key, so clear() has to run when it changes, or font() and get() go on answering with the old
 * one.
 */
#include "month/grid_label_cache.h"

#include "month/installed_face.h"
#include "platform/host.h"

#include <QStringList>

#include <utility>

namespace velorin {

const QFont& GridLabelCache::font(const QFont& chosen) {
    if (!font_) {
        font_ = withInstalledFace(chosen);
    }
    return *font_;
}

void GridLabelCache::prepare(const QFont& font) {
    if (!labels_.isEmpty())
        return;
    QStringList numbers;
    for (int day = 1; day <= 31; ++day)
        numbers.append(QString::number(day));
    // Two batches, so that weekday names which cannot share a line leave the day numbers' batch
    // intact.
    for (const QStringList& texts : {numbers, host::shortDayNames()}) {
        if (auto laid = layOutLabelsTogether(texts, font)) {
            for (qsizetype index = 0; index < texts.size(); ++index)
                labels_.insert(texts[index], std::move((*laid)[index]));
        }
    }
}

const LaidLabel& GridLabelCache::get(const QString& label, const QFont& font) {
    auto found = labels_.find(label);
    if (found == labels_.end())
        found = labels_.insert(label, layOutLabel(label, font));
    // A reference into the hash: a later insertion or clear() can invalidate it.
    return *found;
}

void GridLabelCache::clear() {
    font_.reset();
    labels_.clear();
}

} // namespace velorin
