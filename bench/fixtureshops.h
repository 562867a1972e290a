#pragma once

#include "generator.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

// The shop of a benchmark that builds it with the tests' fixture, made the
// first time an engine's benchmark asks for it. One data module at a time:
// asking for another engine's shop closes the one before.
template <class Shop>
class FixtureShops {
public:
    using Make = std::function<std::unique_ptr<Shop>(const QString& engine)>;
    explicit FixtureShops(Make make) : make_(std::move(make)) {}

    Shop& operator()(const QString& engine)
    {
        if (!shop_ || engine_ != engine) {
            shop_.reset();
            shop_ = make_(engine);
            engine_ = engine;
        }
        return *shop_;
    }
    void clear() { shop_.reset(); }

private:
    Make make_;
    QString engine_;
    std::unique_ptr<Shop> shop_;
};

// Each case registered once per fixture engine as "name/engine" (so that a
// filter picks an engine), timed in real milliseconds over `iterations`.
using EngineCase = std::pair<std::string, void (*)(benchmark::State&, const QString&)>;
inline void registerPerEngine(std::initializer_list<EngineCase> cases, int iterations)
{
    for (const QString& engine : fixtureEngines()) {
        const std::string e = engine.toStdString();
        for (const auto& [name, fn] : cases)
            benchmark::RegisterBenchmark((name + "/" + e).c_str(), fn, engine)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(iterations);
    }
}

// The numbers 1..count as a table `n(i)`, leading a set-based fill's SELECT.
inline QString numbersUpTo(int count)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(count);
}
