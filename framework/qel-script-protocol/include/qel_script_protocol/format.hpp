#pragma once
// Script documents: a list of steps written as YAML, one flow entry per step, so that a run of user
// actions can be stored and replayed. The app writes documents only.
//
//   flow:
//   - tap:
//       id: home_tile
//       if_present: false
//       modifiers: []
//   - wait_idle: null
//
// Every flow entry starts a line with "- " at its very beginning and every line inside an entry is
// indented; each member of an entry stands on its own line as "key: value". The recorder relies on
// both to attach its label comments.

#include "qel_script_protocol/json.hpp"
#include "qel_script_protocol/step.hpp"

#include <string>
#include <vector>

namespace qel_script_protocol::format {

struct ScriptStep {
    Step step;
    // Members written beside the step's own fields; empty for steps the app made.
    JsonMap extra;
};

struct ScriptDocument {
    std::vector<ScriptStep> steps;
    // Written at the top level, except "flow" and "on_failure", which the document itself decides.
    JsonMap extra;
    // Asks the runner to stop at the first failing step (written as on_failure: stop).
    bool stop = false;
};

Json step_to_json(const Step& step);
Json script_step_to_json(const ScriptStep& step);
// {op name: the step's other members, or null when none remains}.
Json flow_entry(const ScriptStep& step);
std::string document_to_yaml(const ScriptDocument& document);
// A document of plain steps: no extra keys, no stop flag, so the single key "flow".
std::string steps_to_yaml(const std::vector<Step>& steps);

// The YAML text of a JSON value (block style; it reads back as the same value).
std::string to_yaml(const Json& value);

}  // namespace qel_script_protocol::format
