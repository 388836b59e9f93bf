// The engine's option keys, spelt once for the engine and its language
// loading. The installation-path unit keeps its own "root_path" and "dapset"
// because it fills them before an engine exists.

#ifndef ZENTAK_ENGINE_ENGINE_OPTION_KEYS_H_
#define ZENTAK_ENGINE_ENGINE_OPTION_KEYS_H_

namespace qor {
namespace engine_option {

inline constexpr char kRootPath[] = "root_path";
inline constexpr char kDapset[] = "dapset";
inline constexpr char kResourceManagerConfig[] = "resource_manager_config";
// Of the options a language module is asked for with.
inline constexpr char kLanguage[] = "language";
inline constexpr char kProjectPath[] = "project_path";

}  // namespace engine_option
}  // namespace qor

#endif  // ZENTAK_ENGINE_ENGINE_OPTION_KEYS_H_
