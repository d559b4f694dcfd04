#pragma once

#include <QPoint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "doubles.h"
#include "layout.h"
#include "media/catalogue.h"

using support::layout::inBlue;
using support::layout::inGreen;
using support::layout::inRed;
using support::layout::inYellow;

// A shown main window over the embedded media (or a catalogue without some names).
class FormTest : public testing::Test {
protected:
    void SetUp() override { makeForm({}); }
    void makeForm(const std::vector<std::string>& missing);

    // A real press and release at a point of the window, hit-tested like a mouse.
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(QPoint at);
    // Posts a press and release to be dispatched at the next pump.
    void postClick(QPoint at);
    void startPlayersTurn(const std::string& target);
    std::vector<std::string> clips() const { return timing->clips(); }

    std::unique_ptr<media::Catalogue> media;
    std::unique_ptr<support::FakeTiming> timing;
    support::ScriptedRandom random;
    std::unique_ptr<TForm1> form;
};
