// Actions that change one property of the node over their duration.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

#include <cstdint>

namespace engine {

// Tweens that keep their end settings from create and take their start values from the node in
// startWithTarget; update then mixes the two by progress. The To and fade variants reuse the
// update of their base and differ in how they set the change or the end value. One object holds
// the start values of one run, so use a clone for each node that runs at the same time.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // For MoveTo this is derived on each start, not set by create.
    Vec2 delta_;
    Vec2 start_;
};

// Inherits update from MoveBy and supplies the delta that leads to end_.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 end_;
};

// Degrees, clockwise.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Signed change in degrees over the whole duration; RotateTo fills it in when it starts.
    float delta_ = 0;
    float start_ = 0;
};

// Turns the short way round to the angle.
class RotateTo : public RotateBy {
public:
    static RotateTo* create(float duration, float angle);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    float end_ = 0;
};

class ScaleTo : public ActionInterval {
public:
    // Uses the same factor for both axes.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float endX_ = 1, endY_ = 1;
    // Scales read from the node at the start; the defaults are replaced before the first update.
    float startX_ = 1, startY_ = 1;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t end_ = 255;
    uint8_t start_ = 255;
};

// A FadeTo with the end fixed at 255. It overrides clone so that the copy stays a FadeIn.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

// Toggles visibility `times` times over the duration; the node's visibility before the blink
// is restored when it stops. Opacity is not touched.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    int times_ = 1;
    // Visibility read at the start; update writes it back at the end and stop does so on an early
    // end.
    bool originalVisible_ = true;
};

// Changes nothing on the node; its duration holds back the next step of a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
};

} // namespace engine
