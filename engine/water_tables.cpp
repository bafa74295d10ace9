/*
 * Holds one table object and lends it out by const reference.
 */
#include "engine/water_tables.h"

namespace lake {

const WaterTables& waterTables() {
    static const WaterTables tables{};
    return tables;
}

} // namespace lake
