// Keeps a subsystem library buildable while its folder has no units yet.
namespace vorn {
[[maybe_unused]] static const int empty_unit = 0;
}
