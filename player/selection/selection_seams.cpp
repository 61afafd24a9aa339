#include "player/selection/selection_seams.h"

namespace snv::selection {

QString MemorySelectionDisplay::statusPanel(int panel) {
    return panel >= 0 && panel < 9 ? panels[panel] : QString();
}

void MemorySelectionDisplay::setStatusPanel(int panel, const QString& text) {
    if (panel >= 0 && panel < 9) panels[panel] = text;
}

void MemorySelectionDisplay::setSearchLine(const QString& text) {
    searchLine = text;
    searchLines.push_back(text);
}

SeededRandom::SeededRandom() : gen_(std::random_device{}()) {}

double SeededRandom::next() {
    const double x = std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
    return x < 1.0 ? x : 0.0;
}

}  // namespace snv::selection
