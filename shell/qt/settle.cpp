#include "settle.h"

#include <utility>

namespace {

constexpr int kIntervalMs = 50;

}  // namespace

Settle::Settle(QObject* parent, int ticks, std::function<void()> step)
    : QObject(parent), ticks_(ticks), step_(std::move(step))
{
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_();
        if (++ticked_ >= ticks_) timer_.stop();
    });
}

void Settle::Start()
{
    ticked_ = 0;
    timer_.start(kIntervalMs);
}
