// A node:test reporter for tests/web/run: one JSON line per finished test or suite (its name, depth,
// outcome, skip reason and, for a failure, its error's first lines), which run.mjs adds up per engine.
// Node's own readable reporter prints beside it.
export default async function* results(source) {
  for await (const event of source) {
    if (event.type !== 'test:pass' && event.type !== 'test:fail') continue;
    const data = event.data;
    const error = event.type === 'test:fail' ? data.details?.error : null;
    const cause = error ? (error.cause ?? error) : null;
    const why = cause ? String(cause.message ?? cause).split('\n').filter((l) => l.trim()).slice(0, 4).join(' | ').slice(0, 600) : null;
    const skip = data.skip === undefined || data.skip === false ? null : data.skip === true ? '' : String(data.skip);
    yield JSON.stringify({
      name: data.name,
      nesting: data.nesting,
      suite: data.details?.type === 'suite',
      outcome: event.type === 'test:fail' ? 'fail' : skip !== null ? 'skip' : data.todo ? 'todo' : 'pass',
      skip,
      ms: Math.round(data.details?.duration_ms || 0),
      why,
    }) + '\n';
  }
}
