// The one fixture of the tests that need the grammar pack's catalogue: discovered once for a
// suite, beside the built plug-in, and shared by its tests.
#pragma once

#include "catalog/GrammarCatalog.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace brindle::test {

// Base: testing::Test, or testing::TestWithParam<T> for a suite of parameterised tests.
// catalog: made before the suite's first test and deleted after its last, so a grammar loads
// once per suite rather than once per test.
template <class Base = testing::Test> class PackCatalogTest : public Base {
protected:
    static void SetUpTestSuite() {
        catalog = new GrammarCatalog;
        catalog->discoverFromLibraryPath(widePath(kPluginPath));
    }
    static void TearDownTestSuite() {
        delete catalog;
        catalog = nullptr;
    }

    static inline GrammarCatalog* catalog = nullptr;
};

} // namespace brindle::test
