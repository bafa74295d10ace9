// Parameter objects as the edit controller describes them to the host: their info record,
// a stored normalised value, and the conversions to plain values and texts.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "vst3/ivsteditcontroller.h"

namespace Steinberg::Vst {

class Parameter {
public:
    // The info record is zeroed, then title, units and short title copied (each cut to 127
    // units); the stored value starts at the default.
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue defaultValueNormalized = 0.,
              int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
              const TChar* shortTitle = nullptr);
    explicit Parameter(const ParameterInfo& info);
    virtual ~Parameter() = default;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    const ParameterInfo& getInfo() const { return info; }

    // Clamps into 0..1; a NaN is refused. True when the stored value changed.
    virtual bool setNormalized(ParamValue v);
    virtual ParamValue getNormalized() const { return valueNormalized; }

    // A toggle reads "On" above 0.5, else "Off"; anything else is the number printed with
    // the precision's decimals.
    virtual void toString(ParamValue valueNormalized, String128 string) const;
    // False unless the text starts with a number; the number is the normalised value.
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const { return valueNormalized; }
    virtual ParamValue toNormalized(ParamValue plainValue) const { return plainValue; }

    int32 getPrecision() const { return precision; }
    void setPrecision(int32 decimals) { precision = decimals < 0 ? 0 : (decimals > 16 ? 16 : decimals); }

protected:
    ParameterInfo info;
    ParamValue valueNormalized = 0.;
    int32 precision = 4;
};

// A parameter over a plain range minPlain..maxPlain (continuous when stepCount is 0).
class RangeParameter : public Parameter {
public:
    RangeParameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue minPlain = 0.,
                   ParamValue maxPlain = 1., ParamValue defaultValuePlain = 0., int32 stepCount = 0,
                   int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
                   const TChar* shortTitle = nullptr);

    ParamValue getMin() const { return minPlain; }
    ParamValue getMax() const { return maxPlain; }

    void toString(ParamValue valueNormalized, String128 string) const override;
    // The plain number read is clamped to the range before it is normalised.
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

protected:
    ParamValue minPlain;
    ParamValue maxPlain;
};

// The controller's parameters in registration order, found by list position or by id.
class ParameterContainer {
public:
    // Takes the parameter over; returns it.
    Parameter* addParameter(std::unique_ptr<Parameter> p);
    // A plain parameter made from these fields; none for a null title. A negative tag
    // takes the current count as its id.
    Parameter* addParameter(const TChar* title, const TChar* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultValueNormalized = 0., int32 flags = ParameterInfo::kCanAutomate,
                            int32 tag = -1, UnitID unitId = kRootUnitId, const TChar* shortTitle = nullptr);

    int32 getParameterCount() const { return static_cast<int32>(params.size()); }
    Parameter* getParameterByIndex(int32 index) const;
    // A later parameter with the same id hides an earlier one.
    Parameter* getParameter(ParamID tag) const;
    void removeAll();

private:
    std::vector<std::unique_ptr<Parameter>> params;
    std::map<ParamID, std::size_t> byId;
};

} // namespace Steinberg::Vst
