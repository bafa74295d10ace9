/*
 * Converts parameter values between the normalised 0 to 1 scale, plain units and text, and keeps
 * the controller's parameter objects. The base class treats plain and normalised as the same
 * number; RangeParameter overrides the conversions, and its text functions go through them. The
 * container owns the objects in a vector and maps ids to vector positions, so the two must change
 * together.
 */
#include "vst3/parameters.h"

#include <cmath>
#include <cstring>

#include "vst3/ustring.h"

namespace Steinberg::Vst {

namespace {
// Truncation toward zero that stays defined for any double: NaN gives 0 and values beyond
// the int32 range give its limits.
int32 truncToInt32(double x) {
    // Only a NaN differs from itself. It is caught first because it fails both limit tests and
    // would reach the cast, which is undefined for it.
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32>(x);
}

int64 truncToInt64(double x) {
    if (!(x == x))
        return 0;
    // The int64 maximum, about 9.223e18, has no exact double, so a limit slightly inside the range
    // keeps the cast defined.
    if (x >= 9.2e18)
        return static_cast<int64>(9.2e18);
    if (x <= -9.2e18)
        return -static_cast<int64>(9.2e18);
    return static_cast<int64>(x);
}
} // namespace

Parameter::Parameter(const TChar* title, ParamID tag, const TChar* units, ParamValue defaultValueNormalized,
                     int32 stepCount, int32 flags, UnitID unitId, const TChar* shortTitle) {
    std::memset(&info, 0, sizeof info);
    assign16(info.title, title, 128);
    if (units)
        assign16(info.units, units, 128);
    if (shortTitle)
        assign16(info.shortTitle, shortTitle, 128);
    info.id = tag;
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultValueNormalized;
    info.flags = flags;
    info.unitId = unitId;
    valueNormalized = defaultValueNormalized;
}

Parameter::Parameter(const ParameterInfo& source) : info(source), valueNormalized(source.defaultNormalizedValue) {}

bool Parameter::setNormalized(ParamValue v) {
    // A NaN would slip past both limit tests below and be stored.
    if (std::isnan(v))
        return false;
    if (v > 1.0)
        v = 1.0;
    else if (v < 0.0)
        v = 0.0;
    // Compared after clamping, so 1.5 on a stored 1.0 reports no change.
    if (v == valueNormalized)
        return false;
    valueNormalized = v;
    return true;
}

void Parameter::toString(ParamValue v, String128 string) const {
    if (info.stepCount == 1) {
        printTo128(string, "%s", v > 0.5 ? "On" : "Off");
        return;
    }
    printTo128(string, "%.*f", static_cast<int>(precision), v);
}

bool Parameter::fromString(const TChar* string, ParamValue& v) const { return scanDouble(string, v); }

RangeParameter::RangeParameter(const TChar* title, ParamID tag, const TChar* units, ParamValue minValue,
                               ParamValue maxValue, ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                               UnitID unitId, const TChar* shortTitle)
    : Parameter(title, tag, units, 0., stepCount, flags, unitId, shortTitle), minPlain(minValue), maxPlain(maxValue) {
    // The base was given 0 because toNormalized needs minPlain, maxPlain and stepCount, which are
    // set by now. A virtual call in a constructor reaches this class's version, not that of a
    // further derived class.
    info.defaultNormalizedValue = valueNormalized = toNormalized(defaultValuePlain);
}

ParamValue RangeParameter::toPlain(ParamValue v) const {
    if (info.stepCount > 1) {
        // Splits 0..1 into stepCount + 1 equal bands. With stepCount 4, 0.5 gives 2.5, cut to step
        // 2; 1.0 gives 5, which the next line holds at 4.
        int32 step = truncToInt32(v * (info.stepCount + 1));
        return (step < info.stepCount ? step : info.stepCount) + minPlain;
    }
    return v * (maxPlain - minPlain) + minPlain;
}

ParamValue RangeParameter::toNormalized(ParamValue plain) const {
    // Steps are one plain unit apart, so step 2 of 4 gives 0.5, which toPlain turns back into step
    // 2; maxPlain plays no part.
    if (info.stepCount > 1)
        return (plain - minPlain) / info.stepCount;
    return (plain - minPlain) / (maxPlain - minPlain);
}

void RangeParameter::toString(ParamValue v, String128 string) const {
    if (info.stepCount > 1) {
        printTo128(string, "%lld", static_cast<long long>(truncToInt64(toPlain(v))));
        return;
    }
    // The base prints the plain number with the set precision: 0.25 over a continuous 0..200 reads
    // 50.0000 by default.
    Parameter::toString(toPlain(v), string);
}

bool RangeParameter::fromString(const TChar* string, ParamValue& v) const {
    if (info.stepCount > 1) {
        int64 plain = 0;
        if (!scanInt64(string, plain))
            return false;
        v = toNormalized(static_cast<ParamValue>(plain));
        return true;
    }
    double plain = 0.;
    if (!scanDouble(string, plain))
        return false;
    if (plain > maxPlain)
        plain = maxPlain;
    else if (plain < minPlain)
        plain = minPlain;
    v = toNormalized(plain);
    return true;
}

Parameter* ParameterContainer::addParameter(std::unique_ptr<Parameter> p) {
    if (!p)
        return nullptr;
    // Growing first means push_back can't fail after the id is recorded, so byId never holds a
    // position without an object.
    params.reserve(params.size() + 1);
    Parameter* raw = p.get();
    byId[raw->getInfo().id] = params.size();
    params.push_back(std::move(p));
    return raw;
}

Parameter* ParameterContainer::addParameter(const TChar* title, const TChar* units, int32 stepCount,
                                            ParamValue defaultValueNormalized, int32 flags, int32 tag,
                                            UnitID unitId, const TChar* shortTitle) {
    if (!title)
        return nullptr;
    ParamID id = tag >= 0 ? static_cast<ParamID>(tag) : static_cast<ParamID>(params.size());
    return addParameter(std::make_unique<Parameter>(title, id, units, defaultValueNormalized, stepCount, flags,
                                                    unitId, shortTitle));
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const {
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return params[static_cast<std::size_t>(index)].get();
}

Parameter* ParameterContainer::getParameter(ParamID tag) const {
    auto it = byId.find(tag);
    return it == byId.end() ? nullptr : params[it->second].get();
}

// Destroys the parameters, so pointers obtained earlier from addParameter or the lookups dangle
// afterwards.
void ParameterContainer::removeAll() {
    byId.clear();
    params.clear();
}

} // namespace Steinberg::Vst
