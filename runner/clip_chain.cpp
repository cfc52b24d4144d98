/*
 * Builds the chain of clips a run pulls its frames through. It makes a host environment, loads the
 * plugin, looks up the function by name, types its arguments, opens a source clip over the input
 * stream, optionally wraps that in an evidence filter, and calls the function on the top clip.
 * BuildClipChain fills the ClipChain in that order, because each step needs the ones before it.
 * Plugin load errors and script errors are rethrown as RunError, prefixed with the plugin or input
 * name.
 */
#include "clip_chain.h"

#include "analysis.h"
#include "plugin_library.h"
#include "plugin_location.h"
#include "processor_features.h"
#include "run_error.h"
#include "script_arguments.h"
#include "script_error.h"

namespace vorlith::runner {
namespace {

std::unique_ptr<host::Environment> MakeEnvironment(const CommandLine& line) {
  // When --cpu-flags was given, the environment is made with those flags instead of its default.
  return line.cpu_flags ? std::make_unique<host::Environment>(*line.cpu_flags)
                        : std::make_unique<host::Environment>();
}

const host::RegisteredFunction& LoadFunction(host::Environment& env, const CommandLine& line) {
  // An empty --plugin means the default plugin beside framehost.
  const std::string plugin = line.plugin.empty() ? DefaultPluginPath() : line.plugin;
  try {
    host::LoadPlugin(env, plugin);
  } catch (const host::PluginLoadError& error) {
    throw RunError(error.what());
  } catch (const host::ScriptError& error) {
    throw RunError(plugin + ": " + error.what());
  }
  const host::RegisteredFunction* function = env.FindFunction(line.function);
  if (function == nullptr) {
    // A UsageError, because the name comes from --function on the command line.
    throw UsageError(plugin + " registers no function named " + line.function);
  }
  return *function;
}

// The function called on `clip` with the named arguments.
PClip CallFunction(const ClipChain& chain, const PClip& clip) {
  // The clip is the first argument, unnamed, and the NAME=VALUE arguments follow it.
  std::vector<host::Argument> call{{"", AVSValue(clip)}};
  call.insert(call.end(), chain.named.begin(), chain.named.end());
  PClip result;
  try {
    result = chain.environment->Invoke(chain.function->name, call).AsClip();
  } catch (const host::ScriptError& error) {
    throw RunError(chain.input_name + ": " + error.what());
  }
  // A call that yields no clip is refused here, so the run never asks an empty clip for frames.
  if (!result) {
    throw RunError(chain.input_name + ": " + chain.function->name + " returned no clip");
  }
  return result;
}

}  // namespace

std::optional<int> ClipChain::Threshold() const {
  for (const host::Argument& argument : named) {
    // Names are compared with SameName, as the host matches script names; a th that is not an
    // integer is passed over.
    if (host::SameName(argument.name, "th") && argument.value.IsInt()) {
      return argument.value.AsInt(0);
    }
  }
  // Only Vorlith's default threshold is known to framehost.
  if (host::SameName(function->name, "Vorlith")) return vorlith::kDefaultThreshold;
  return std::nullopt;
}

ClipChain BuildClipChain(const CommandLine& line, int input_fd, const std::string& input_name,
                         const InputOptions& input) {
  ClipChain chain;
  chain.input_name = input_name;
  chain.environment = MakeEnvironment(line);
  chain.function = &LoadFunction(*chain.environment, line);
  chain.named =
      TypeScriptArguments(chain.function->name, chain.function->parameters, line.arguments);
  // The raw pointer gives typed access to the source, while source_clip holds it.
  chain.source = new media::StreamSourceClip(
      *chain.environment, OpenFrameStream(input_fd, input_name, input), input_name);
  chain.source_clip = PClip(chain.source);
  if (line.evidence) {
    const platform::ProcessorFeatures features = platform::ReadProcessorFeatures();
    // The filter is given whether the processor has SSE2 and AVX2.
    chain.evidence = new EvidenceFilter(chain.source_clip, {features.sse2, features.avx2});
    chain.evidence_clip = PClip(chain.evidence);
  }
  // The function reads the source as it comes, through the evidence.
  chain.result = CallFunction(chain, chain.evidence ? chain.evidence_clip : chain.source_clip);
  return chain;
}

}  // namespace vorlith::runner
