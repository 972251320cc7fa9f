// The month grid's cell labels, laid out once per font: shaping text costs more
// than painting it.
#pragma once

#include "month/label_layout.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <optional>

namespace velorin {

class GridLabelCache {
public:
    // The widget's font `chosen` in the face that paints it: a face that is not
    // installed is looked up once here rather than on every label.
    const QFont& font(const QFont& chosen);

    // With nothing laid out yet (a new font), lays out together the labels a grid
    // shows: the day numbers, then the weekday names. What cannot be laid out
    // together is laid out alone when first drawn.
    void prepare(const QFont& font);

    // `label` in `font`, laid out now if it was not yet.
    const LaidLabel& get(const QString& label, const QFont& font);

    // Forgets the font and every label: the widget's font has changed.
    void clear();

private:
    std::optional<QFont> font_;
    QHash<QString, LaidLabel> labels_;
};

} // namespace velorin
