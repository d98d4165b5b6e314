// A library with a version record.
extern "C" __attribute__((visibility("default"))) int platform_test_versioned_value()
{
    return 7;
}
