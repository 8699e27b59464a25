// Prints an emulator seed: one user (API key orx_test_bench), workspace "bench" with project
// "app" holding the given number of running services, each with a public HTTP port and a few
// variables. Usage: node services-seed.js COUNT
const n = Number(process.argv[2]);
const services = [];
for (let i = 0; i < n; i++) {
  services.push({name: `svc-${i}`, source: "image", image: "nginx:1.27", status: "running",
    ports: [{name: "http", port: 8080, protocol: "http", visibility: "public"}],
    envVars: [{key: "NODE_ENV", value: "production"}, {key: "INDEX", value: String(i)}]});
}
process.stdout.write(JSON.stringify({
  users: [{id: "u1", username: "bench", email: "b@x.test", apiKeys: ["orx_test_bench"],
           defaultWorkspace: "bench"}],
  workspaces: [{slug: "bench", name: "Bench", members: [{user: "u1", role: "owner"}],
                projects: [{slug: "app", name: "App", default: true, services}]}]}));
